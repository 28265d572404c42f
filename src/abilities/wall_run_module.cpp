/*
 * Grants, starts, steps and ends a run up a wall. IsApplicable does the choosing and leaves its
 * result behind: the wall frame in m_Frame and, for a newly granted run, the mark that this
 * contact is spent. StartModuleImpl turns and kicks the capsule from that stored frame, so it
 * relies on a selection that has just succeeded. FixedUpdateModule measures the wall anew while it
 * is held, and CanEnd and EndModuleImpl turn back upright with the rotate method of the last
 * stored frame.
 */
#include "abilities/wall_run_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void WallRunModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_Frame = WallFrame();
    m_IsAlreadyTouchingWall = false;
}

bool WallRunModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return false;
    if (collider->IsGrounded()) return false;
    // A jump starts a new contact.
    if (controller->DidJustJump()) m_IsAlreadyTouchingWall = false;
    if (IsCrouchWanted(*this)) return false;
    const CSideCastInfo& side = collider->GetSideCastInfo();
    const double now = GetEngine().GetClock().GetFixedTime();
    // The once-per-contact rule covers only new runs, and only from kJustWindow after the last
    // grounded time; before that a run can start without reading or setting the mark. The epsilon
    // lets a difference that rounding leaves a hair short of the window count as reached.
    const bool oncePerContact = !GetIsActive() && m_AllowOnlyWhenJustTouchingWall &&
                                now - controller->GetLastGroundedTime() >= kJustWindow - kTimeWindowEpsilon;
    if (oncePerContact) {
        if (!side.m_HasHitSide || !collider->IsCompletelyTouchingWall()) {
            m_IsAlreadyTouchingWall = false;
            return false;
        }
        if (m_IsAlreadyTouchingWall) return false;
    }
    if (!side.m_HasHitSide) return false;
    // A start needs full contact, while a run under way keeps qualifying on partial contact, so a
    // small loss of cover does not end it.
    if (GetIsActive() ? !collider->IsPartiallyTouchingWall() : !collider->IsCompletelyTouchingWall()) return false;
    const WallFrame frame = ComputeWallFrame(*collider);
    if (!frame.IsValid()) return false;
    m_Frame = frame;
    // This also holds during a run, which stops qualifying once its climb speed drops to the
    // limit; equality already refuses. With up (0, 1), a limit of 2 and velocity (5, 2) the dot
    // product is 2, so there is no run however fast the sideways motion is.
    if (m_DisableWhenBelowVelocity &&
        Dot(m_Frame.m_UpDirection.XY(), collider->m_Velocity) <= m_MinimumUpVelocityOnStart)
        return false;
    if (!collider->CanAlignWithNormal(m_Frame.m_UpDirection, RotateMethod::FromBottom)) return false;
    // Marked only once the run is granted, so a contact that did not qualify yet (too slow, no room to
    // turn) does not use up the contact's run.
    if (oncePerContact) m_IsAlreadyTouchingWall = true;
    return true;
}

void WallRunModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    // With up (0, 1), a force of 5 and velocity (3, 2), the start gives (3, 7) when the velocity
    // is kept and (0, 5) when it is reset.
    const Vec2 base = m_ResetVelocityOnStart ? Vec2::Zero() : collider->m_Velocity;
    collider->m_Velocity = base + m_Frame.m_UpDirection.XY() * m_WallRunForce;
    collider->UpdateContextInfo();
}

void WallRunModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
}

Vec2 WallRunModule::ComputeRunVelocity(const WallFrame& a_Frame, Vec2 a_Velocity, float a_DragConstant,
                                       float a_Dt) const {
    const Vec2 up = a_Frame.m_UpDirection.XY();
    // The pull runs down along the wall and weakens as the wall leans. With gravity 10 and up
    // (0.6, 0.8) its size is 8, giving (-4.8, -6.4); a vertical wall gets the full 10.
    const Vec2 gravity = -up * (m_WallRunGravity * up.y);
    const Vec2 drag = m_ApplyDrag ? motion::DragAcceleration(a_DragConstant, a_Velocity) : Vec2::Zero();
    return a_Velocity + (gravity + drag) * a_Dt;
}

void WallRunModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return;
    const float dt = GetEngine().GetClock().GetFixedStepF();
    if (!IsHoldingWall(*collider)) {
        // Kept only because it cannot turn upright here: the wall is gone, so it falls.
        FallWithoutWall(*collider, *controller, dt);
        return;
    }
    const WallFrame frame = ComputeWallFrame(*collider);
    SnapToWall(*collider, frame);
    m_Frame = frame;
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    collider->UpdateWithVelocity(
        ComputeRunVelocity(m_Frame, collider->m_Velocity, controller->GetDragConstant(), dt));
}

void WallRunModule::PlaceMovingColPoint() {
    if (ControlledCapsuleCollider* collider = GetCapsuleCollider()) PlaceWallColPoint(*collider);
}

bool WallRunModule::CanEnd() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    return !collider || collider->CanAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
}

void WallRunModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_WallRunGravity", m_WallRunGravity);
    v.Field("m_WallRunForce", m_WallRunForce);
    v.Field("m_DisableWhenBelowVelocity", m_DisableWhenBelowVelocity);
    v.Field("m_MinimumUpVelocityOnStart", m_MinimumUpVelocityOnStart);
    v.Field("m_AllowOnlyWhenJustTouchingWall", m_AllowOnlyWhenJustTouchingWall);
    v.Field("m_ResetVelocityOnStart", m_ResetVelocityOnStart);
    v.Field("m_ApplyDrag", m_ApplyDrag);
}

VELMAR_REGISTER_COMPONENT(WallRunModule);

}  // namespace velmar
