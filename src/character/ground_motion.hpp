#pragma once
// The grounded hero's motion rules as plain functions of (settings, ground sample, input, velocity, dt).
// None of them reads or writes the collider, the clock or the scene, so a rule gives the same answer in a
// test, in an ability module and in the controller's default movement.
//
// A movement step samples the ground and the input once, reads the collider's velocity once, runs the
// rules and hands one velocity to the collider. A module with its own speeds and forces starts from the
// controller's settings and changes only what differs, as a crouch would:
//
//   ControlledCollider& collider = ...;
//   const motion::GroundSample ground = motion::SampleGround(collider);   // before the move: it changes it
//   const motion::MotionInput input = controller.GetMotionInput();
//   motion::WalkSettings walk = controller.GetWalkSettings(ground);       // the hero's own tunables ...
//   walk.m_Push = {m_CrouchAcceleration, m_MaxCrouchSpeed};               // ... with the module's in place
//   walk.m_Brake.m_Deceleration = m_CrouchBrakeDeceleration;
//   walk.m_Friction = m_CrouchFriction;
//   collider.UpdateWithVelocity(motion::Walk(walk, ground, input, collider.m_Velocity, dt));
//
// A step that is not a walk composes the parts in the same order as Walk: sum the accelerations (input push,
// gravity, drag) and apply them once, v + (a_in + g + drag) * dt, then the one-step changes (braking, then
// friction on the braked velocity). Keep that grouping: another one rounds differently, and the recorded
// routes would no longer replay.
#include "platform/math.hpp"

namespace velmar {

class ControlledCollider;

// Input below this length counts as no push (braking against the motion, the running state).
inline constexpr float kInputDeadZone = 0.05f;

namespace motion {

// What the rules know of the ground in one step.
struct GroundSample {
    bool m_IsGrounded = false;
    // Points away from the ground; (0, 1) off the ground.
    Vec2 m_Normal = Vec2::Up();

    // The unit tangent of the ground on the side a_Speed goes horizontally; (0, 0) off the ground or when
    // a_Speed.x is 0.
    Vec2 WalkDirection(Vec2 a_Speed) const;
};

// Grounded from the collider's IsGrounded(), the normal from its grounded info.
GroundSample SampleGround(ControlledCollider& a_Collider);

// The player's input as the rules see it.
struct MotionInput {
    // The clamped "Move" input, length at most 1.
    Vec2 m_Move;
    // The character's right axis in the plane of motion: a push along the ground follows the ground on the
    // side the stick points, even with the capsule turned.
    Vec2 m_Right = Vec2::Right();
    // The "Jump" button is held.
    bool m_JumpHeld = false;
};

// Settings are the controller's or a module's tunables; they start at 0 and false, as a freshly built
// controller does. Take the hero's from the controller (GetWalkSettings and the others) and change what
// differs. Forces are accelerations in units/s^2 (there is no mass), speeds units/s.

// How hard the input pushes, and up to which speed along its direction it still pushes.
struct PushSettings {
    float m_Force = 0.0f;
    float m_ApplyLimit = 0.0f;
};

struct GravitySettings {
    float m_Gravity = 0.0f;
    bool m_ApplyOnGround = false;
    // On the ground gravity presses into the ground normal instead of straight down (the air is straight
    // down either way).
    bool m_IntoGroundNormal = false;
};

struct BrakeSettings {
    // Removes up to this much speed along the ground per second while the input does not push along the
    // motion.
    float m_Deceleration = 0.0f;
    // Also brake while the input pushes against the motion.
    bool m_WhenActivelyBraking = false;
};

// Everything one step of walking and falling needs.
struct WalkSettings {
    PushSettings m_Push;
    GravitySettings m_Gravity;
    // Quadratic drag coefficient.
    float m_Drag = 0.0f;
    BrakeSettings m_Brake;
    float m_Friction = 0.0f;
};

struct JumpSettings {
    float m_JumpVelocity = 0.0f;
    // 0: straight up; 1: along the jump normal. Clamped to [0, 1].
    float m_AlignedToGroundFactor = 0.0f;
    // Extra jump speed along the ground per unit of ground speed.
    float m_HorizontalBoostFactor = 0.0f;
    // A downward speed is lifted to 0 before the jump is added.
    bool m_ResetVerticalSpeedIfMovingDown = false;
};

struct JumpCutSettings {
    // An early release cuts the upward speed down to this ...
    float m_CutVelocity = 0.0f;
    // ... once the upward speed is at most this (so every jump has a minimum height).
    float m_MinAllowedCutVelocity = 0.0f;
};

struct JumpCutResult {
    Vec2 m_Velocity;
    // The jump may still be cut in a later step.
    bool m_CutPossible = false;
};

// The input along the ground, scaled by the input's part along it; horizontal in the air. A full push gives
// the bare unit walk direction.
Vec2 DirectedInput(const GroundSample& a_Ground, const MotionInput& a_Input);

// The whole input acceleration, or nothing in a step where the speed along its direction already exceeds
// a_Limit: the limit caps what input alone can reach, but never slows the character.
Vec2 ClampInputAcceleration(Vec2 a_Acceleration, Vec2 a_Velocity, float a_Limit);

// DirectedInput x force, clamped to the apply limit. An acceleration.
Vec2 InputAcceleration(const PushSettings& a_Push, const GroundSample& a_Ground, const MotionInput& a_Input,
                       Vec2 a_Velocity);

// An acceleration; (0, 0) on the ground without m_ApplyOnGround.
Vec2 GravityAcceleration(const GravitySettings& a_Gravity, const GroundSample& a_Ground);

// An acceleration against the motion, growing with the square of the speed.
Vec2 DragAcceleration(float a_DragConstant, Vec2 a_Velocity);

// One step's velocity change from braking: along the ground only, never past standstill, (0, 0) while the
// input pushes along the motion and in the air.
Vec2 StoppingChange(const BrakeSettings& a_Brake, const GroundSample& a_Ground, const MotionInput& a_Input,
                    Vec2 a_Velocity, float a_Dt);

// One step's velocity change from ground friction: along the ground only, never past standstill, (0, 0) in
// the air.
Vec2 FrictionChange(float a_Friction, const GroundSample& a_Ground, Vec2 a_Velocity, float a_Dt);

// The velocity after braking, or after friction.
inline Vec2 Brake(const BrakeSettings& a_Brake, const GroundSample& a_Ground, const MotionInput& a_Input,
                  Vec2 a_Velocity, float a_Dt) {
    return a_Velocity + StoppingChange(a_Brake, a_Ground, a_Input, a_Velocity, a_Dt);
}
inline Vec2 ApplyFriction(float a_Friction, const GroundSample& a_Ground, Vec2 a_Velocity, float a_Dt) {
    return a_Velocity + FrictionChange(a_Friction, a_Ground, a_Velocity, a_Dt);
}

// One step of walking and falling: v + (input push + gravity + drag) x dt, then on the ground braking and
// friction (friction sees the braked velocity). There is no top-speed clamp: above the push limit the
// input adds nothing and friction brings the speed back.
Vec2 Walk(const WalkSettings& a_Walk, const GroundSample& a_Ground, const MotionInput& a_Input,
          Vec2 a_Velocity, float a_Dt);

// The velocity a jump leaves with: the current one (a downward speed lifted to 0 if so set) plus the jump
// speed along a direction between straight up and a_JumpNormal (the normal of the ground last stood on),
// plus the boost along the ground.
Vec2 JumpVelocity(const JumpSettings& a_Jump, const GroundSample& a_Ground, Vec2 a_JumpNormal,
                  Vec2 a_Velocity);

// The jump cut, from the velocity now and the one before the last move. Once the upward speed has fallen
// through the cut speed the jump can no longer be cut. While it can, the button is up and the upward speed
// is at most the allowed one, the cut happens: a speed above the cut speed drops to it, and the jump can
// no longer be cut. An early release therefore waits until the speed has come down to the allowed one.
JumpCutResult JumpCut(const JumpCutSettings& a_Cut, bool a_CutPossible, const MotionInput& a_Input,
                      Vec2 a_Velocity, Vec2 a_PrevVelocity);

}  // namespace motion
}  // namespace velmar
