/*
 * Moves a character along a ladder line and decides when it may get on and off. IsApplicable
 * checks cooldown, ground, input and a free path; StartModuleImpl then snaps the capsule onto the
 * line, and FixedUpdateModule handles jump, release and climbing, in that order. The ladder is not
 * stored: each method that needs it calls FindLadder again, so it must cope with null even after a
 * successful IsApplicable. The state kept between steps is the end time of the last climb, which
 * drives the cooldown, and two flags handed to the jump and release helpers.
 */
#include "abilities/ladder_climb_module.hpp"

#include <cmath>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "level/ladder.hpp"
#include "platform/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void LadderClimbModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_LastLadderClimbTime = 0.0;
}

Ladder* LadderClimbModule::FindLadder() const {
    const CharacterControllerBase* character = GetCharacterController();
    if (!character) return nullptr;
    PhysicsWorld& physics = GetEngine().Physics();
    const Vec3 centre = character->GetSceneObject().GetPosition();
    // Asked nearly every step: nothing in reach, the common case, costs no list.
    if (!physics.CheckSphere(centre, m_LadderReachRadius, m_LadderMask, QueryTriggers::Collide))
        return nullptr;
    const std::vector<ColliderRef> found =
        physics.OverlapSphere(centre, m_LadderReachRadius, m_LadderMask, QueryTriggers::Collide);
    // With several ladders in reach the order of the list decides, not the distance. Colliders
    // that no longer resolve or carry no Ladder are passed over.
    for (const ColliderRef& ref : found) {
        if (const Collider* c = ref.Get())
            if (Ladder* ladder = c->GetSceneObject().GetComponent<Ladder>()) return ladder;
    }
    return nullptr;
}

void LadderClimbModule::TryDisablingPlatforms() {
    TryDisablingPlatformsUnderFeet(*this, m_CanPassThroughOneWayPlatforms);
}

// The braced values go by position: the flag, then upward speed, then sideways speed. Swapping the
// two speeds would still compile.
bool LadderClimbModule::TryLadderJump() {
    return TryClimbJump(*this,
                        {m_UseNormalVerticalJumpVelocity, m_VerticalJumpVelocity, m_HorizontalJumpVelocity},
                        m_JumpReported);
}

bool LadderClimbModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return false;
    const double now = GetEngine().GetClock().GetFixedTime();
    // The cooldown blocks only a new start, never a running climb. With a cooldown of 0.5 and a
    // climb ended at 10.0, a try at 10.3 is refused; the epsilon keeps rounding in the clock times
    // from costing an extra step.
    if (!GetIsActive() && now - m_LastLadderClimbTime < m_LadderClimbCoolDown - kTimeWindowEpsilon)
        return false;
    const InputDirection direction = GetMoveDirection(*this);
    // This holds for a running climb too: reaching solid ground without pushing up ends it.
    // Standing on a one-way platform that may be passed is the exception, since the hero can go on
    // down through it.
    if (collider->IsGrounded() && direction != InputDirection::Up) {
        if (!m_CanPassThroughOneWayPlatforms || !FindOneWayPlatformUnderFeet(*this)) return false;
    }
    const Ladder* ladder = FindLadder();
    if (!ladder) return false;
    // A running climb needs no further input: neutral keeps the hero on the ladder, and sideways
    // ends the climb only where side exits are allowed.
    if (GetIsActive()) {
        const bool sideways = direction == InputDirection::Left || direction == InputDirection::Right;
        return !(m_CanExitSidesOfLadder && sideways);
    }
    if (direction != InputDirection::Down && direction != InputDirection::Up) return false;
    const CapsuleTransform& capsule = collider->GetCapsuleTransform();
    const Vec3 position = capsule.GetPosition();
    // CanMove takes an offset, not a target: from (3, 1) to a ladder point at (3.4, 1) it is asked
    // about (0.4, 0).
    return capsule.CanMove(ladder->GetClosestPointOnLadder(position) - position, false);
}

// Platforms are dealt with before the snap, while the capsule still stands where IsApplicable
// found it.
void LadderClimbModule::StartModuleImpl() {
    if (m_CanPassThroughOneWayPlatforms) TryDisablingPlatforms();
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const Ladder* ladder = FindLadder();
    if (!collider || !ladder) return;
    CapsuleTransform& capsule = collider->GetCapsuleTransform();
    capsule.SetPosition(ladder->GetClosestPointOnLadder(capsule.GetPosition()));
}

void LadderClimbModule::EndModuleImpl() { m_LastLadderClimbTime = GetEngine().GetClock().GetFixedTime(); }

// Stamps the end time before ending the module, so that the cooldown counts from this very step
// and the ladder is not grabbed again at once.
void LadderClimbModule::LetGo() {
    EndModuleImpl();
    EndSelf();
}

void LadderClimbModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    if (m_CanPassThroughOneWayPlatforms) TryDisablingPlatforms();
    // The jump is tried first: it wins over a release pressed in the same step.
    if (m_CanJumpFromLadder && TryLadderJump()) {
        LetGo();
        return;
    }
    if (m_CanReleaseLadderWithButton) {
        const ButtonInput* release = FindOptionalButton(*this, "ClimbRelease", m_ReleaseTypeReported);
        // Only a fresh press lets go; a button already held when the climb began does nothing.
        if (WasJustPressed(release)) {
            // Clears the climbing speed, so the hero drops from rest.
            collider->m_Velocity = Vec2::Zero();
            LetGo();
            return;
        }
    }
    const Ladder* ladder = FindLadder();
    if (!ladder) return;
    Vec2 velocity;
    const InputDirection direction = GetMoveDirection(*this);
    // The speed follows the ladder's own slant: with an up direction of (0.6, 0.8), a speed of 5
    // and full input, the velocity is (3, 4). Input classified as left or right adds no movement.
    if (direction == InputDirection::Up || direction == InputDirection::Down)
        velocity = ladder->GetUpDirection().XY() * (GetMoveInput(*this).y * m_Speed);
    collider->UpdateWithVelocity(velocity);
    CapsuleTransform& capsule = collider->GetCapsuleTransform();
    const Vec3 p = capsule.GetPosition();
    // The bounds are tested after the move, on the position actually reached. A hero past a closed
    // end is put back on the line, and the context is refreshed because the position was set by
    // hand.
    if (!m_CanExitTopOfLadder && ladder->HasExceededUpperBound(p)) {
        capsule.SetPosition(ladder->GetClosestPointOnLadder(p));
        collider->UpdateContextInfo();
    }
    if (!m_CanExitBottomOfLadder && ladder->HasExceededLowerBound(p)) {
        capsule.SetPosition(ladder->GetClosestPointOnLadder(p));
        collider->UpdateContextInfo();
    }
}

void LadderClimbModule::PlaceMovingColPoint() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const Ladder* ladder = FindLadder();
    if (!collider || !ladder) return;
    // The contact sits at the capsule's own position, with the ladder's up direction as its
    // normal.
    collider->AddColPoint(&ladder->GetSceneObject(), collider->GetCapsuleTransform().GetPosition(),
                          ladder->GetUpDirection());
}

SpriteState LadderClimbModule::GetSpriteState() const {
    // Judged by input, not by movement: pushing on against a closed top still gives "Climb". The
    // absolute value makes down count like up.
    return std::fabs(GetMoveInput(*this).y) >= kInputDeadZone ? "Climb" : "ClimbIdle";
}

void LadderClimbModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_LadderReachRadius", m_LadderReachRadius);
    v.Field("m_Speed", m_Speed);
    // Scene files write the mask as a 32-bit signed number (bit i selects layer i).
    int mask = static_cast<int>(m_LadderMask);
    // The visitor works on the local copy, so the cast back below is needed for a loaded mask to
    // reach m_LadderMask.
    v.Field("m_LadderMask", mask);
    m_LadderMask = static_cast<LayerMask>(mask);
    v.Field("m_LadderClimbCoolDown", m_LadderClimbCoolDown);
    v.Field("m_CanPassThroughOneWayPlatforms", m_CanPassThroughOneWayPlatforms);
    v.Field("m_CanExitTopOfLadder", m_CanExitTopOfLadder);
    v.Field("m_CanExitSidesOfLadder", m_CanExitSidesOfLadder);
    v.Field("m_CanExitBottomOfLadder", m_CanExitBottomOfLadder);
    v.Field("m_CanReleaseLadderWithButton", m_CanReleaseLadderWithButton);
    v.Field("m_CanJumpFromLadder", m_CanJumpFromLadder);
    v.Field("m_VerticalJumpVelocity", m_VerticalJumpVelocity);
    v.Field("m_HorizontalJumpVelocity", m_HorizontalJumpVelocity);
    v.Field("m_UseNormalVerticalJumpVelocity", m_UseNormalVerticalJumpVelocity);
}

VELMAR_REGISTER_COMPONENT(LadderClimbModule);

}  // namespace velmar
