/*
 * Turns a cached jump press at a wall into one velocity and hands it to the controller.
 * IsApplicable makes the checks and stores the side normal; FixedUpdateModule builds the jump from
 * that stored normal and the collider's velocity, so the check must have succeeded first.
 * ComputeJumpVelocity adds two parts: the kept shares of the speed along the wall, and an impulse
 * scaled by m_JumpVelocity.
 */
#include "abilities/wall_jump_module.hpp"

#include <algorithm>

#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void WallJumpModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_SideNormal = Vec2::Zero();
}

bool WallJumpModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return false;
    const CSideCastInfo& side = collider->GetSideCastInfo();
    if (collider->IsGrounded() || !side.m_HasHitSide || !collider->IsPartiallyTouchingWall()) return false;
    if (!controller->GetJumpIsCached()) return false;
    const double now = GetEngine().GetClock().GetFixedTime();
    // With a tolerance of 0.1 s, a surface touched 0.08 s ago still allows the jump and one
    // touched 0.15 s ago does not.
    if (now - controller->GetLastTouchingSurfaceTime() >
        controller->GetGroundedToleranceTime() + kTimeWindowEpsilon)
        return false;
    if (controller->DidJustJump()) return false;
    // A face seen straight on (no in-plane normal) is no wall to jump off.
    if (side.GetSideNormal().Length() <= kNormalizeEpsilon) return false;
    // Stored only once the checks have passed, so a refused jump leaves the earlier normal in
    // place.
    m_SideNormal = side.GetSideNormal();
    return true;
}

Vec2 WallJumpModule::ComputeJumpVelocity(Vec2 a_SideNormal, Vec2 a_Velocity) const {
    // The whole speed is turned along the wall, not just its along-wall part: with normal (1, 0),
    // velocity (-3, 4) becomes (0, 5).
    const Vec2 along = CState::GetDirectionAlongNormal(a_Velocity, a_SideNormal) * a_Velocity.Length();
    float vertical = along.y;
    if (m_ResetVerticalSpeedIfFalling) vertical = std::max(vertical, 0.0f);
    const Vec2 up =
        m_UseWallUpDirection ? CState::GetDirectionAlongNormal(Vec2::Up(), a_SideNormal) : Vec2::Up();
    const float k = Clamp01(m_JumpAlignedToWallFactor);
    // Normalizing keeps a blended direction from weakening the impulse: up (0, 1), normal (1, 0)
    // and k 0.5 give about (0.71, 0.71), so a jump velocity of 10 adds about (7.1, 7.1).
    const Vec2 direction = (up + (a_SideNormal - up) * k).Normalized();
    return Vec2(along.x * m_HorizontalVelocityInheritanceFactor, vertical * m_VerticalVelocityInheritanceFactor) +
           direction * m_JumpVelocity;
}

void WallJumpModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return;
    // The jump consumes the cached press, so the next selection ends the module: it lives one step.
    controller->Jump(ComputeJumpVelocity(m_SideNormal, collider->m_Velocity), true, true, true);
    // m_Velocity is read again after Jump, so the move uses what the jump left there.
    collider->UpdateWithVelocity(collider->m_Velocity);
}

void WallJumpModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_JumpVelocity", m_JumpVelocity);
    v.Field("m_JumpAlignedToWallFactor", m_JumpAlignedToWallFactor);
    v.Field("m_UseWallUpDirection", m_UseWallUpDirection);
    v.Field("m_ResetVerticalSpeedIfFalling", m_ResetVerticalSpeedIfFalling);
    v.Field("m_VerticalVelocityInheritanceFactor", m_VerticalVelocityInheritanceFactor);
    v.Field("m_HorizontalVelocityInheritanceFactor", m_HorizontalVelocityInheritanceFactor);
}

VELMAR_REGISTER_COMPONENT(WallJumpModule);

}  // namespace velmar
