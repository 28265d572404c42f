/*
 * Helpers that ability modules call from their own step to drop through one-way platforms and to
 * jump off what they climb. They keep no state: everything is looked up through the module's
 * character and collider at each call, and a missing one leads to null, false or no action.
 * TryClimbJump also makes the step's move, so a caller that gets true must not move the character
 * again.
 */
#include "abilities/climb_support.hpp"

#include "abilities/module_support.hpp"
#include "character/character_controller_base.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"
#include "level/one_way_platform.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene.hpp"

namespace velmar {

OneWayPlatform* FindOneWayPlatformUnderFeet(const AbilityModule& a_Module) {
    ControlledCollider* collider = a_Module.GetControlledCollider();
    if (!collider || !collider->IsGrounded()) return nullptr;
    SceneObject* ground = collider->GetGroundedInfo().GetGroundTransform();
    // The search starts at the ground object and goes down, so a platform component on a parent of
    // it is not found.
    return ground ? ground->GetComponentInChildren<OneWayPlatform>() : nullptr;
}

Collider* FindCharacterBodyCollider(const AbilityModule& a_Module) {
    const CharacterControllerBase* character = a_Module.GetCharacterController();
    return character ? character->GetSceneObject().GetComponent<Collider>() : nullptr;
}

void TryDisablingPlatformsUnderFeet(const AbilityModule& a_Module, bool a_CanPassThroughOneWayPlatforms) {
    if (!a_CanPassThroughOneWayPlatforms) return;
    const ControlledCollider* collider = a_Module.GetControlledCollider();
    if (!collider || !collider->IsGrounded() || GetMoveDirection(a_Module) != InputDirection::Down) return;
    // Null here simply means an ordinary floor, and holding down then has no effect.
    if (OneWayPlatform* platform = FindOneWayPlatformUnderFeet(a_Module))
        platform->DisableForObject(FindCharacterBodyCollider(a_Module));
}

bool TryClimbJump(GroundedControllerAbilityModule& a_Module, const ClimbJumpSettings& a_Jump,
                  bool& io_Reported) {
    GroundedCharacterController* controller = a_Module.GetGroundedController();
    ControlledCollider* collider = a_Module.GetControlledCollider();
    if (!controller || !collider) {
        if (!io_Reported && a_Module.GetCharacterController())
            Log::Error("Module " + a_Module.m_ModuleName +
                       " cannot jump: its character has no GroundedCharacterController");
        io_Reported = true;
        return false;
    }
    // A jump this recent is still under way: the ladder caught the hero on the way up.
    if (controller->DidJustJump()) return false;
    // Only asks for the press; a refusal above leaves it cached for a later step.
    if (!controller->GetJumpIsCached()) return false;
    const float vy = a_Jump.m_UseNormalVerticalJumpVelocity ? controller->GetJumpVelocity()
                                                            : a_Jump.m_VerticalJumpVelocity;
    // Horizontal input scales the sideways part: input -1 with a horizontal velocity of 6 and a
    // vertical one of 10 gives (-6, 10), and no input gives a jump straight up.
    const Vec2 velocity{GetMoveInput(a_Module).x * a_Jump.m_HorizontalJumpVelocity, vy};
    controller->Jump(velocity, true, true, true);
    // Moves with the velocity the collider holds after Jump, not with the local value, so any
    // change Jump made to it counts.
    collider->UpdateWithVelocity(collider->m_Velocity);
    return true;
}

}  // namespace velmar
