/*
 * Turns the capsule along a wall and drives it up or down by setting the velocity outright.
 * IsApplicable works out the wall's frame and stores it in m_Frame, which StartModuleImpl needs
 * for the first turn, so the check has to come before the start. FixedUpdateModule refreshes the
 * frame while the wall is held; CanEnd and EndModuleImpl use its last rotate method to turn the
 * capsule upright again.
 */
#include "abilities/wall_climb_module.hpp"

#include <cmath>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "input/input_element.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void WallClimbModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_Frame = WallFrame();
}

bool WallClimbModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || !GetGroundedController()) return false;
    if (collider->IsGrounded() || !collider->GetSideCastInfo().m_HasHitSide) return false;
    if (!collider->IsPartiallyTouchingWall()) return false;
    const WallFrame frame = ComputeWallFrame(*collider);
    if (!frame.IsValid()) return false;
    // An invalid frame has returned above, so it does not overwrite the stored one.
    m_Frame = frame;
    return collider->CanAlignWithNormal(m_Frame.m_UpDirection, RotateMethod::FromBottom);
}

void WallClimbModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
}

void WallClimbModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
}

Vec2 WallClimbModule::ComputeClimbVelocity(const WallFrame& a_Frame, Vec2 a_ClampedInput,
                                           bool a_UpOrDown) const {
    if (!a_UpOrDown) return Vec2::Zero();
    // On an upright wall, input y 0.5 at m_Speed 4 gives (0, 2), and y -1 gives (0, -4). A slanted
    // wall tilts the velocity with it.
    return a_Frame.m_UpDirection.XY() * (a_ClampedInput.y * m_Speed);
}

void WallClimbModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return;
    // m_Frame is left alone on this path, so CanEnd keeps testing with the rotate method of the
    // last stored frame.
    if (!IsHoldingWall(*collider)) {
        // Kept only because it cannot turn upright here: nothing to cling to, so it falls.
        FallWithoutWall(*collider, *controller, GetEngine().GetClock().GetFixedStepF());
        return;
    }
    m_Frame = ComputeWallFrame(*collider);
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    SnapToWall(*collider, m_Frame);
    const DirectionInput* move = FindMoveInput(*this);
    const bool upOrDown =
        move && (move->m_Direction == InputDirection::Up || move->m_Direction == InputDirection::Down);
    // The result replaces the old velocity and no gravity is added, so a climber without up or
    // down input gets zero velocity instead of sliding down.
    collider->UpdateWithVelocity(ComputeClimbVelocity(m_Frame, GetMoveInput(*this), upOrDown));
}

void WallClimbModule::PlaceMovingColPoint() {
    if (ControlledCapsuleCollider* collider = GetCapsuleCollider()) PlaceWallColPoint(*collider);
}

bool WallClimbModule::CanEnd() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    // The target and rotate method are the same as in EndModuleImpl, so the turn tested here is
    // the one made there.
    return !collider || collider->CanAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
}

SpriteState WallClimbModule::GetSpriteState() const {
    return std::fabs(GetMoveInput(*this).y) >= kClimbShowMovingInput ? "WallRun" : "LedgeHang";
}

void WallClimbModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_Speed", m_Speed);
}

VELMAR_REGISTER_COMPONENT(WallClimbModule);

}  // namespace velmar
