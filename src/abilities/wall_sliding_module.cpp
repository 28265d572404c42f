/*
 * Decides when a character slides on a wall and works out each step of the slide. IsApplicable
 * stores the wall it accepted in m_Frame, and StartModuleImpl turns the capsule from it. While the
 * wall is held, FixedUpdateModule refreshes the frame, turns the capsule, computes the new
 * velocity, closes the gap to the wall if asked to, and moves last. The velocity step itself
 * changes no member, which keeps it usable on its own with given values.
 */
#include "abilities/wall_sliding_module.hpp"

#include <cmath>

#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void WallSlidingModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_Frame = WallFrame();
}

bool WallSlidingModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || !GetGroundedController()) return false;
    if (collider->IsGrounded() || !collider->GetSideCastInfo().m_HasHitSide) return false;
    // Starting needs the whole body against the wall; keeping on needs part of it.
    if (GetIsActive() ? !collider->IsPartiallyTouchingWall() : !collider->IsCompletelyTouchingWall()) return false;
    const WallFrame frame = ComputeWallFrame(*collider);
    if (!frame.IsValid()) return false;
    m_Frame = frame;
    if (!collider->CanAlignWithNormal(m_Frame.m_UpDirection, RotateMethod::FromBottom)) return false;
    const Vec2 up = m_Frame.m_UpDirection.XY();
    if (Dot(collider->m_Velocity, up) >= 0.0f) return true;
    // Sliding down with floor just below the feet: let go and land.
    const float reach = collider->GetRadius() + m_EscapeCornerRaycastDistance;
    return !collider->GetQueries().Raycast(collider->GetDownCenter(false), -m_Frame.m_UpDirection, reach,
                                           collider->GetLayerMask());
}

void WallSlidingModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
}

void WallSlidingModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->RotateToAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
    collider->UpdateContextInfo();
    // This is the same published sound that a zipline ride plays and stops, and it may be null.
    if (AudioSource* slide = GroundedCharacterController::GetPublishedSlideSound()) slide->Stop();
}

Vec2 WallSlidingModule::GetFrictionAlongWall(Vec2 a_Velocity) const {
    return FrictionAlongWall(m_Frame.m_WallNormal.XY(), a_Velocity, GetEngine().GetClock().GetFixedStepF());
}

Vec2 WallSlidingModule::FrictionAlongWall(Vec2 a_WallNormal, Vec2 a_Velocity, float a_Dt) const {
    const Vec2 t = CState::GetDirectionAlongNormal(a_Velocity, a_WallNormal);
    if (!m_ApplyFrictionIfGoingUpwards && t.y > 0.0f) return Vec2::Zero();
    // One candidate cancels the whole speed along the wall, the other is the most friction can do
    // in this step, and the shorter wins, so friction cannot reverse the motion. With friction 20
    // and a step of 0.02 the limit is 0.4: a slide at 3 slows to 2.6, one at 0.25 stops.
    const Vec2 full = -t * std::fabs(Dot(a_Velocity, t));
    const Vec2 limited = -t * (m_SlideFriction * a_Dt);
    return full.Length() > limited.Length() ? limited : full;
}

Vec2 WallSlidingModule::ComputeSlideVelocity(const WallFrame& a_Frame, Vec2 a_Velocity, Vec2 a_DirectedInput,
                                             float a_DragConstant, float a_Dt, bool& o_Snap) const {
    const Vec2 n = a_Frame.m_WallNormal.XY();
    const Vec2 up = a_Frame.m_UpDirection.XY();
    Vec2 escape = n.y < kMaxEscapeWallNormalY ? a_DirectedInput * m_EscapeVelocity : Vec2::Zero();
    // Only a push with a part away from the wall counts as an escape. For normal (1, 0), input (1,
    // 0) with a positive m_EscapeVelocity skips the snap and accelerates the body outwards, while
    // input (-1, 0) or none gives a product of zero or less, so the push is dropped and the gap is
    // closed.
    o_Snap = Dot(escape, n) <= 0.0f;
    if (o_Snap) escape = Vec2::Zero();
    Vec2 gravity = -up * m_SlideGravity;
    if (!m_UseSameGravityForAllSlopes) gravity = gravity * up.y;
    const Vec2 v = a_Velocity + (escape + gravity + motion::DragAcceleration(a_DragConstant, a_Velocity)) * a_Dt;
    // Friction acts on the velocity that already holds this step's gravity, so it can hold a
    // resting body still. On a vertical wall with gravity 10, friction 20 and a step of 0.02,
    // gravity adds 0.2 downwards and friction, allowed up to 0.4, takes exactly that away.
    return v + FrictionAlongWall(n, v, a_Dt);
}

void WallSlidingModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return;
    const float dt = GetEngine().GetClock().GetFixedStepF();
    if (!IsHoldingWall(*collider)) {
        // Kept only because it cannot turn upright here: no wall to slide on, so it falls.
        FallWithoutWall(*collider, *controller, dt);
        return;
    }
    m_Frame = ComputeWallFrame(*collider);
    collider->RotateToAlignWithNormal(m_Frame.m_UpDirection, m_Frame.m_RotateMethod);
    if (m_HonorJumpCut) controller->UpdateJumpCut();
    bool snap = true;
    const Vec2 v = ComputeSlideVelocity(m_Frame, collider->m_Velocity, controller->GetDirectedInputMovement(),
                                        controller->GetDragConstant(), dt, snap);
    // The gap is closed only after the velocity step has decided on it; doing it regardless would
    // pull an escaping character back to the wall.
    if (snap) SnapToWall(*collider, m_Frame);
    collider->UpdateWithVelocity(v);
}

void WallSlidingModule::PlaceMovingColPoint() {
    if (ControlledCapsuleCollider* collider = GetCapsuleCollider()) PlaceWallColPoint(*collider);
}

bool WallSlidingModule::CanEnd() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    return !collider || collider->CanAlignWithNormal(Vec3::Up(), m_Frame.m_RotateMethod);
}

void WallSlidingModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_SlideFriction", m_SlideFriction);
    v.Field("m_SlideGravity", m_SlideGravity);
    v.Field("m_ApplyFrictionIfGoingUpwards", m_ApplyFrictionIfGoingUpwards);
    v.Field("m_EscapeCornerRaycastDistance", m_EscapeCornerRaycastDistance);
    v.Field("m_EscapeVelocity", m_EscapeVelocity);
    v.Field("m_HonorJumpCut", m_HonorJumpCut);
    v.Field("m_UseSameGravityForAllSlopes", m_UseSameGravityForAllSlopes);
}

VELMAR_REGISTER_COMPONENT(WallSlidingModule);

}  // namespace velmar
