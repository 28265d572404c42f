/*
 * Turns a cached jump press into a drop through a one-way platform when crouch or a downward move
 * input goes with it. IsApplicable only looks for the platform and changes nothing on it;
 * FixedUpdateModule finds it again, opens it for the body collider and pushes the hero down in the
 * same step.
 */
#include "abilities/drop_down_module.hpp"

#include "abilities/climb_support.hpp"
#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "level/one_way_platform.hpp"
#include "platform/registry.hpp"

namespace velmar {

void DropDownModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

bool DropDownModule::IsApplicable() {
    const GroundedCharacterController* controller = GetGroundedController();
    const ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider || !collider->IsGrounded()) return false;
    if (!controller->GetJumpIsCached()) return false;
    // The crouch button is optional: pointing the move input down is enough by itself.
    const ButtonInput* crouch = FindOptionalButton(*this, "Crouch", m_CrouchTypeReported);
    const bool crouchWanted = IsHeld(crouch) || IsMovePointingDown(*this);
    if (!crouchWanted) return false;
    return FindOneWayPlatformUnderFeet(*this) != nullptr;
}

void DropDownModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return;
    // The platform is looked up afresh because the test does not keep it. If none is found any
    // more, the push below still happens.
    if (OneWayPlatform* platform = FindOneWayPlatformUnderFeet(*this))
        platform->DisableForObject(FindCharacterBodyCollider(*this));
    // Added to the current velocity, no jump cut, and the press is used up: the next selection ends the
    // module.
    controller->Jump({0.0f, -m_JumpDownVelocity}, false, false, true);
    // With m_JumpDownVelocity at 5, a hero running at (3, 0) moves on from here at (3, -5).
    collider->UpdateWithVelocity(collider->m_Velocity);
}

void DropDownModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_JumpDownVelocity", m_JumpDownVelocity);
}

VELMAR_REGISTER_COMPONENT(DropDownModule);

}  // namespace velmar
