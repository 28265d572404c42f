/*
 * Holds a character motionless on a wall while the player pushes into it. IsApplicable records its
 * verdict in m_Applies and the wall in m_Frame, and the other methods act on these, so selection
 * has to run before the step that uses them. While the verdict is true, FixedUpdateModule presses
 * the capsule to the wall with zero velocity; when it is false but the capsule cannot turn
 * upright, the same method lets it fall.
 */
#include "abilities/wall_stick_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void WallStickModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_Frame = WallFrame();
    m_Applies = false;
}

bool WallStickModule::IsApplicable() {
    // Cleared first so that each early return below leaves a refusal behind; otherwise
    // FixedUpdateModule would go on holding a wall from an earlier selection.
    m_Applies = false;
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || !GetGroundedController()) return false;
    if (collider->IsGrounded() || !collider->GetSideCastInfo().m_HasHitSide) return false;
    if (!collider->IsPartiallyTouchingWall()) return false;
    if (m_DisableWhenGoingUpwards && collider->m_Velocity.y > 0.0f) return false;
    const WallFrame frame = ComputeWallFrame(*collider);
    if (!frame.IsValid()) return false;
    m_Frame = frame;
    // Only a push into the wall holds; along it or away lets go.
    const Vec2 n = m_Frame.m_WallNormal.XY();
    // With normal (1, 0), input (-1, 0) gives -1 and holds. Input (0, 1) or no input gives 0 and
    // lets go.
    if (Dot(GetMoveInput(*this), n) >= 0.0f) return false;
    m_Applies = collider->CanAlignWithNormal(m_Frame.m_UpDirection, RotateMethod::FromBottom);
    return m_Applies;
}

void WallStickModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
}

void WallStickModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
}

void WallStickModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return;
    if (!m_Applies) {
        // Kept only because it cannot turn upright here: no wall to hold, so it falls.
        FallWithoutWall(*collider, *controller, GetEngine().GetClock().GetFixedStepF());
        return;
    }
    // The new frame is used without a validity test; m_Applies stands in for it, as it is true
    // only when the last selection found a valid one.
    m_Frame = ComputeWallFrame(*collider);
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    SnapToWall(*collider, m_Frame);
    collider->UpdateWithVelocity(Vec2::Zero());
}

void WallStickModule::PlaceMovingColPoint() {
    // A body that is merely falling while still turned adds no wall point.
    if (ControlledCapsuleCollider* collider = GetCapsuleCollider(); collider && m_Applies)
        PlaceWallColPoint(*collider);
}

bool WallStickModule::CanEnd() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    return !collider || collider->CanAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
}

void WallStickModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_DisableWhenGoingUpwards", m_DisableWhenGoingUpwards);
}

VELMAR_REGISTER_COMPONENT(WallStickModule);

}  // namespace velmar
