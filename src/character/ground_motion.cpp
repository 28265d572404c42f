/*
 * Computes a character's next velocity from settings, a ground sample and input, keeping nothing
 * between calls. Walk is the main path: the stick becomes a direction along the ground, push,
 * gravity and drag are summed and applied once, and on the ground braking and friction then take
 * speed away through LimitedStop. JumpVelocity and JumpCut serve the steps around a jump; the
 * caller stores the flag JumpCut returns and passes it in again next step.
 */
#include "character/ground_motion.hpp"

#include <algorithm>
#include <cmath>

#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"

namespace velmar::motion {

Vec2 GroundSample::WalkDirection(Vec2 a_Speed) const {
    // Without a horizontal part there is no side to choose. A purely vertical velocity therefore
    // gets no braking or friction either, as LimitedStop works along this direction.
    if (a_Speed.x == 0.0f || !m_IsGrounded) return {};
    return CState::GetDirectionAlongNormal(a_Speed, m_Normal);
}

GroundSample SampleGround(ControlledCollider& a_Collider) {
    GroundSample ground;
    ground.m_IsGrounded = a_Collider.IsGrounded();
    ground.m_Normal = a_Collider.GetGroundedInfo().GetNormal();
    return ground;
}

Vec2 DirectedInput(const GroundSample& a_Ground, const MotionInput& a_Input) {
    const Vec2 input = a_Input.m_Move;
    if (!a_Ground.m_IsGrounded) return {input.x, 0.0f};
    const Vec2 walk = a_Ground.WalkDirection(a_Input.m_Right * input.x);
    const float along = Dot(walk, input);
    // On level ground input (0.5, 0) gives walk (1, 0) and along 0.5; 1 > 0.25, so the result is
    // (0.5, 0). On a 45 degree slope a full push has along 0.71 and gives about (0.5, 0.5).
    // Without a horizontal push both sides are 0 and the zero walk direction is returned below.
    if (walk.SqrLength() > along * along) return walk * along;
    // A full push: the bare walk direction, on the side the push goes (a capsule turned past 90 degrees has
    // its walk direction against the input).
    return along < 0.0f ? -walk : walk;
}

Vec2 ClampInputAcceleration(Vec2 a_Acceleration, Vec2 a_Velocity, float a_Limit) {
    const Vec2 n = a_Acceleration.Normalized();
    // All or nothing: with a limit of 8, a speed of 7.9 along the push still gets the full
    // acceleration and may end the step above 8, while 8.1 gets none. A push against the motion
    // has a negative dot product and passes any positive limit.
    return Dot(a_Velocity, n) > a_Limit ? Vec2{} : a_Acceleration;
}

Vec2 InputAcceleration(const PushSettings& a_Push, const GroundSample& a_Ground, const MotionInput& a_Input,
                       Vec2 a_Velocity) {
    return ClampInputAcceleration(DirectedInput(a_Ground, a_Input) * a_Push.m_Force, a_Velocity,
                                  a_Push.m_ApplyLimit);
}

Vec2 GravityAcceleration(const GravitySettings& a_Gravity, const GroundSample& a_Ground) {
    if (a_Ground.m_IsGrounded && !a_Gravity.m_ApplyOnGround) return {};
    if (a_Gravity.m_IntoGroundNormal) return -a_Ground.m_Normal * a_Gravity.m_Gravity;
    return Vec2{0.0f, -1.0f} * a_Gravity.m_Gravity;
}

Vec2 DragAcceleration(float a_DragConstant, Vec2 a_Velocity) {
    // A speed of 4 with a constant of 0.1 gives 0.5 * 16 * 0.1 = 0.8 against the motion.
    return a_Velocity.Normalized() * (-0.5f * a_Velocity.SqrLength() * a_DragConstant);
}

namespace {

// The change that stops the motion along the ground, or as much of it as `force` removes in one step.
Vec2 LimitedStop(const GroundSample& ground, Vec2 velocity, float force, float dt) {
    const Vec2 w = ground.WalkDirection(velocity);
    const Vec2 stop = -w * std::fabs(Dot(velocity, w));
    const Vec2 most = -w * (force * dt);
    // The shorter change wins. With force 100 and dt 0.02 a step removes at most 2: speed 3 drops
    // to 1, and speed 1.5 stops at 0 instead of reversing.
    return stop.Length() > most.Length() ? most : stop;
}

}  // namespace

Vec2 StoppingChange(const BrakeSettings& a_Brake, const GroundSample& a_Ground, const MotionInput& a_Input,
                    Vec2 a_Velocity, float a_Dt) {
    const Vec2 d = DirectedInput(a_Ground, a_Input);
    // No input gives a dot product of 0, so a released stick goes on to the brake.
    if (Dot(a_Velocity, d) > 0.0f) return {};
    if (!a_Brake.m_WhenActivelyBraking && d.Length() >= kInputDeadZone) return {};
    return LimitedStop(a_Ground, a_Velocity, a_Brake.m_Deceleration, a_Dt);
}

Vec2 FrictionChange(float a_Friction, const GroundSample& a_Ground, Vec2 a_Velocity, float a_Dt) {
    if (!a_Ground.m_IsGrounded) return {};
    return LimitedStop(a_Ground, a_Velocity, a_Friction, a_Dt);
}

Vec2 Walk(const WalkSettings& a_Walk, const GroundSample& a_Ground, const MotionInput& a_Input,
          Vec2 a_Velocity, float a_Dt) {
    Vec2 v = a_Velocity;
    // The push limit and the drag both look at the velocity the step starts with, not at each
    // other's result.
    const Vec2 push = InputAcceleration(a_Walk.m_Push, a_Ground, a_Input, v);
    const Vec2 gravity = GravityAcceleration(a_Walk.m_Gravity, a_Ground);
    const Vec2 drag = DragAcceleration(a_Walk.m_Drag, v);
    v += (push + gravity + drag) * a_Dt;
    if (a_Ground.m_IsGrounded) {
        v = Brake(a_Walk.m_Brake, a_Ground, a_Input, v, a_Dt);
        v = ApplyFriction(a_Walk.m_Friction, a_Ground, v, a_Dt);
    }
    return v;
}

Vec2 JumpVelocity(const JumpSettings& a_Jump, const GroundSample& a_Ground, Vec2 a_JumpNormal,
                  Vec2 a_Velocity) {
    Vec2 v = a_Velocity;
    // Done first, because the boost below is measured on the lifted velocity.
    if (a_Jump.m_ResetVerticalSpeedIfMovingDown) v.y = std::max(v.y, 0.0f);
    const float f = Clamp01(a_Jump.m_AlignedToGroundFactor);
    const Vec2 up = Vec2::Up();
    // Made unit length again, so the factor turns the jump without weakening it: normal (0.6, 0.8)
    // with factor 0.5 blends to (0.3, 0.9) and becomes about (0.32, 0.95).
    const Vec2 direction = (up + (a_JumpNormal - up) * f).Normalized();
    const Vec2 walk = a_Ground.WalkDirection(v).Normalized();
    const Vec2 boost = walk * (Dot(v, walk) * a_Jump.m_HorizontalBoostFactor);
    return v + direction * a_Jump.m_JumpVelocity + boost;
}

JumpCutResult JumpCut(const JumpCutSettings& a_Cut, bool a_CutPossible, const MotionInput& a_Input,
                      Vec2 a_Velocity, Vec2 a_PrevVelocity) {
    JumpCutResult result{a_Velocity, a_CutPossible};
    const float cut = a_Cut.m_CutVelocity;
    // The upward speed fell through the cut speed during the last move.
    if (a_Velocity.y <= cut && a_PrevVelocity.y > cut) result.m_CutPossible = false;
    // With a cut speed of 4 and an allowed speed of 10, a release at 12 changes nothing yet; once
    // the speed is 9.5 it drops to 4 and the flag is cleared.
    if (result.m_CutPossible && !a_Input.m_JumpHeld && a_Velocity.y <= a_Cut.m_MinAllowedCutVelocity) {
        result.m_CutPossible = false;
        // Only ever lowers the speed: one already below the cut speed is kept.
        if (a_Velocity.y > cut) result.m_Velocity.y = cut;
    }
    return result;
}

}  // namespace velmar::motion
