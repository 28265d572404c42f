#pragma once
// The hero's controller: walks on ground with an input force and speed limits, brakes, feels friction and
// gravity, jumps with a remembered press (jump buffering), a late-jump window after leaving the ground
// (coyote time) and a jump cut on early release. Its force and jump operations are the building blocks of
// the ability modules, which call them instead of computing their own gravity, friction or jumps; the rules
// underneath are plain functions (ground_motion.hpp) that a module calls with its own settings.
#include <vector>

#include "character/character_controller_base.hpp"
#include "character/ground_motion.hpp"
#include "character/on_jump_event.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class ButtonInput;
class AudioSource;

// Time windows compare with this slack: the fixed-step clock is step index x step length, and a window of
// five steps must hold five steps whatever the rounding.
inline constexpr double kTimeWindowEpsilon = 1e-6;
// DidJustJump and WasJustGrounded allow this much beyond their windows (one step at the default rate).
inline constexpr double kJustWindow = 0.02;
// A horizontal speed below this shows the straight (not sideways) jump and fall states.
inline constexpr float kStraightSpeed = 0.0001f;

// The controller's run-time state, apart from its settings: a test can snapshot and compare it. Times are
// on the fixed-step clock.
struct GroundedControllerState {
    double m_LastJumpPressedTime = 0.0;
    // A jump press is waiting to be used.
    bool m_JumpInputIsCached = false;
    // The current jump may still be cut.
    bool m_JumpCutPossible = false;
    double m_LastJumpTime = 0.0;
    double m_LastGroundedTime = 0.0;
    // Last step with side contact.
    double m_LastTouchingSurfaceTime = 0.0;
    Vec2 m_LastGroundedNormal;
    bool operator==(const GroundedControllerState&) const = default;
};

class GroundedCharacterController : public CharacterControllerBase {
public:
    void UpdateController() override;
    void DefaultUpdateMovement() override;
    void SetPlayerInput(PlayerInput* a_PlayerInput) override;
    SpriteState GetCurrentSpriteStateForDefault() const override;

    // Jumps if a cached press and the timing allow it; true if it jumped.
    bool TryDefaultJump();
    void Jump(Vec2 a_Velocity, bool a_OverridePreviousVelocity, bool a_AllowLowJumps,
              bool a_ConsumeJumpInput);
    // An impulse that is not a jump: no timers, no event.
    void LaunchCharacter(Vec2 a_LaunchVelocity, bool a_OverridePreviousVelocity);
    void UpdateJumpCut();
    void StopJumpCut() { m_State.m_JumpCutPossible = false; }
    const GroundedControllerState& GetState() const { return m_State; }

    // The motion rules' view of this controller (ground_motion.hpp): its tunables as settings, and this
    // step's input. A module takes these and changes what it does differently.
    motion::MotionInput GetMotionInput() const;
    // The push is the ground one or the air one (air control), as a_Ground says.
    motion::WalkSettings GetWalkSettings(const motion::GroundSample& a_Ground) const;
    motion::GravitySettings GetGravitySettings() const;
    motion::JumpSettings GetJumpSettings() const;
    motion::JumpCutSettings GetJumpCutSettings() const;

    // The same rules on the collider's ground now, for callers that hold no sample.
    //
    // The input direction along the ground (or horizontal in the air), scaled by the push along it.
    Vec2 GetDirectedInputMovement() const;
    float GetInputForce() const;
    float GetInputForceApplyLimit() const;
    // The whole input acceleration is dropped while the speed along it already exceeds the limit.
    Vec2 ClampInputVelocity(Vec2 a_InputMovement, Vec2 a_Velocity, float a_Limit) const;
    Vec2 GetGravity() const;
    // Velocity changes for this step; they never reverse the motion along the ground.
    Vec2 GetStoppingForce(Vec2 a_Velocity, float a_StoppingForce) const;
    Vec2 GetFriction(Vec2 a_Velocity, float a_FrictionConstant) const;
    void TryAligningWithGround();

    bool DidJustJump() const;
    bool WasJustGrounded() const;
    ButtonInput* GetJumpInput() const;
    bool GetJumpIsCached() const { return m_State.m_JumpInputIsCached; }
    float GetGroundedToleranceTime() const { return m_GroundedToleranceTime; }
    double GetLastGroundedTime() const { return m_State.m_LastGroundedTime; }
    double GetLastTouchingSurfaceTime() const { return m_State.m_LastTouchingSurfaceTime; }
    double GetLastJumpTime() const { return m_State.m_LastJumpTime; }
    bool GetJumpCutPossible() const { return m_State.m_JumpCutPossible; }
    Vec2 GetLastGroundedNormal() const { return m_State.m_LastGroundedNormal; }
    float GetWalkForce() const { return m_WalkForce; }
    float GetStoppingForceConstant() const { return m_StoppingForce; }
    float GetDragConstant() const { return m_DragConstant; }
    float GetFrictionConstant() const { return m_FrictionConstant; }
    float GetJumpVelocity() const { return m_JumpVelocity; }
    bool GetAlignsToGround() const { return m_AlignRotationToGroundedNormal; }

    // The game flow's running sounds publish the slide sound they play here (a weak handle, shared by every
    // controller); a jump stops it.
    static void PublishSlideSound(AudioSource* a_SlideSound);
    static AudioSource* GetPublishedSlideSound();

    void Reflect(FieldVisitor& v) override;
    void OnLoadedFromData(const FieldPresence& given) override;
    void OnLink() override;

    // Settings (level data). The initialisers are the editor reset. Forces are accelerations (units/s^2),
    // velocities units/s, times seconds.
    float m_WalkForce = 90.0f;
    // On ground no input acceleration is applied while the speed along the input exceeds this.
    float m_WalkForceApplyLimit = 18.0f;
    // Braking on ground when not pushing along the motion.
    float m_StoppingForce = 100.0f;
    bool m_ApplyStoppingForceWhenActivelyBraking = true;
    // Factor on m_WalkForce in the air.
    float m_AirControl = 0.6f;
    float m_AirForceApplyLimit = 18.0f;
    // Quadratic drag coefficient.
    float m_DragConstant = 0.0f;
    float m_Gravity = 50.0f;
    bool m_ApplyGravityOnGround = true;
    // Gravity presses into the ground normal instead of straight down (the air is straight down either way).
    bool m_ApplyGravityIntoGroundNormal = true;
    float m_FrictionConstant = 8.0f;
    bool m_AlignRotationToGroundedNormal = false;
    float m_JumpVelocity = 32.0f;
    // An early release cuts the upward speed down to this ...
    float m_JumpCutVelocity = 0.0f;
    // ... once the upward speed is at most this (every jump has a minimum height).
    float m_MinAllowedJumpCutVelocity = 30.0f;
    // Late-jump window after leaving the ground.
    float m_GroundedToleranceTime = 0.1f;
    // How long a jump press is remembered.
    float m_JumpCacheTime = 0.1f;
    // 0: jump straight up; 1: along the last ground normal (clamped to [0, 1]).
    float m_JumpAlignedToGroundFactor = 0.0f;
    // Extra jump speed along the ground per unit of ground speed.
    float m_HorizontalJumpBoostFactor = 0.0f;
    bool m_ResetVerticalSpeedOnJumpIfMovingDown = true;
    // The jump sounds, one picked at random per jump. Left out of a scene file, they are found when the
    // controller is linked, where the hero's hierarchy keeps them (first child, its third child, that child's
    // first two children).
    std::vector<Ref<AudioSource>> m_JumpSounds;

    OnJumpEvent OnJump;

private:
    double Clock() const;
    float StepLength() const;
    bool IsGrounded() const;
    // The collider's ground now; in the air without a collider.
    motion::GroundSample SampleGround() const;
    motion::PushSettings GetPushSettings(bool a_Grounded) const;
    // A cached press and the timing windows allow the default jump.
    bool DefaultJumpAllowed(bool a_Grounded) const;
    void ResolveJumpSounds();
    void PlayJumpSound();
    void StopSlideSound();

    GroundedControllerState m_State;
    Ref<ButtonInput> m_JumpInput;
    // Cleared when a scene file gives m_JumpSounds (even an empty list).
    bool m_FindJumpSounds = true;
};

}  // namespace velmar
