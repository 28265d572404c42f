#include "character/grounded_character_controller.hpp"

#include <cmath>

#include "collision/collision_state.hpp"
#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

// ---- per-step bookkeeping -------------------------------------------------------------------------

void GroundedCharacterController::UpdateController() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    const double now = Clock();
    if (collider->IsGrounded()) {
        m_State.m_LastGroundedTime = now;
        m_State.m_LastGroundedNormal = collider->GetGroundedInfo().GetNormal();
    }
    if (collider->GetSideCastInfo().m_HasHitSide) m_State.m_LastTouchingSurfaceTime = now;

    ButtonInput* jump = m_JumpInput.Get();
    if (!jump) return;
    if (jump->m_WasJustPressed) {
        // Consumed here: later readers in this step see no press.
        jump->m_WasJustPressed = false;
        m_State.m_LastJumpPressedTime = now;
        m_State.m_JumpInputIsCached = true;
    } else if (!m_State.m_JumpInputIsCached) {
        return;
    }
    if (now - m_State.m_LastJumpPressedTime >= static_cast<double>(m_JumpCacheTime) - kTimeWindowEpsilon) {
        m_State.m_JumpInputIsCached = false;
    }
}

// ---- default movement -----------------------------------------------------------------------------

void GroundedCharacterController::DefaultUpdateMovement() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    UpdateJumpCut();
    if (TryDefaultJump()) {
        // The jump step applies no input, gravity, drag, braking or friction.
        collider->UpdateWithVelocity(collider->m_Velocity);
        return;
    }
    const float dt = StepLength();
    Vec2 v = collider->m_Velocity;
    Vec2 inputAcceleration = GetDirectedInputMovement() * GetInputForce();
    inputAcceleration = ClampInputVelocity(inputAcceleration, v, GetInputForceApplyLimit());
    const Vec2 gravity = GetGravity();
    const Vec2 drag = v.Normalized() * (-0.5f * v.SqrLength() * m_DragConstant);
    v += (inputAcceleration + gravity + drag) * dt;
    if (IsGrounded()) {
        v += GetStoppingForce(v, m_StoppingForce);
        // Friction sees the velocity after braking.
        v += GetFriction(v, m_FrictionConstant);
    }
    collider->UpdateWithVelocity(v);
    TryAligningWithGround();
}

// ---- force operations -----------------------------------------------------------------------------

Vec2 GroundedCharacterController::GetDirectedInputMovement() const {
    const Vec2 input = GetInputMovement();
    ControlledCollider* collider = GetCollider();
    if (!collider || !collider->GetGroundedInfo().m_IsGrounded) return {input.x, 0.0f};
    const Vec2 right = GetSceneObject().GetRight().XY();
    const Vec2 walk = collider->GetGroundedInfo().GetWalkDirection(right * input.x);
    const float along = Dot(walk, input);
    if (walk.SqrLength() > along * along) return walk * along;
    // A full push: the bare walk direction, on the side the push goes (a capsule turned past 90 degrees has
    // its walk direction against the input).
    return along < 0.0f ? -walk : walk;
}

float GroundedCharacterController::GetInputForce() const {
    return IsGrounded() ? m_WalkForce : m_WalkForce * m_AirControl;
}

float GroundedCharacterController::GetInputForceApplyLimit() const {
    return IsGrounded() ? m_WalkForceApplyLimit : m_AirForceApplyLimit;
}

Vec2 GroundedCharacterController::ClampInputVelocity(Vec2 a_InputMovement, Vec2 a_Velocity,
                                                     float a_Limit) const {
    const Vec2 n = a_InputMovement.Normalized();
    return Dot(a_Velocity, n) > a_Limit ? Vec2{} : a_InputMovement;
}

Vec2 GroundedCharacterController::GetGravity() const {
    const bool grounded = IsGrounded();
    if (grounded && !m_ApplyGravityOnGround) return {};
    ControlledCollider* collider = GetCollider();
    if (m_ApplyGravityIntoGroundNormal && collider)
        return -collider->GetGroundedInfo().GetNormal() * m_Gravity;
    return Vec2{0.0f, -1.0f} * m_Gravity;
}

namespace {

// The change that stops the motion along the ground, or as much of it as `force` removes in one step.
Vec2 LimitedStop(const CGroundedInfo& ground, Vec2 velocity, float force, float dt) {
    const Vec2 w = ground.GetWalkDirection(velocity);
    const Vec2 stop = -w * std::fabs(Dot(velocity, w));
    const Vec2 most = -w * (force * dt);
    return stop.Length() > most.Length() ? most : stop;
}

}  // namespace

Vec2 GroundedCharacterController::GetStoppingForce(Vec2 a_Velocity, float a_StoppingForce) const {
    const Vec2 d = GetDirectedInputMovement();
    if (Dot(a_Velocity, d) > 0.0f) return {};
    if (!m_ApplyStoppingForceWhenActivelyBraking && d.Length() >= kInputDeadZone) return {};
    ControlledCollider* collider = GetCollider();
    if (!collider) return {};
    return LimitedStop(collider->GetGroundedInfo(), a_Velocity, a_StoppingForce, StepLength());
}

Vec2 GroundedCharacterController::GetFriction(Vec2 a_Velocity, float a_FrictionConstant) const {
    if (!IsGrounded()) return {};
    return LimitedStop(GetCollider()->GetGroundedInfo(), a_Velocity, a_FrictionConstant, StepLength());
}

void GroundedCharacterController::TryAligningWithGround() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    if (m_AlignRotationToGroundedNormal && IsGrounded()) {
        const Vec2 n = collider->GetGroundedInfo().GetNormal();
        collider->RotateToAlignWithNormal(Vec3{n.x, n.y, 0.0f}, RotateMethod::FromBottom);
    } else {
        collider->RotateToAlignWithNormal(Vec3::Up(), RotateMethod::FromBottom);
    }
}

// ---- jumping --------------------------------------------------------------------------------------

bool GroundedCharacterController::TryDefaultJump() {
    if (!m_State.m_JumpInputIsCached) return false;
    const double now = Clock();
    // The late-jump window is inclusive.
    if (!IsGrounded() && now - m_State.m_LastGroundedTime > m_GroundedToleranceTime + kTimeWindowEpsilon)
        return false;
    if (DidJustJump()) return false;
    ControlledCollider* collider = GetCollider();
    if (!collider) return false;
    Vec2 v = collider->m_Velocity;
    if (m_ResetVerticalSpeedOnJumpIfMovingDown) v.y = std::max(v.y, 0.0f);
    const float f = Clamp01(m_JumpAlignedToGroundFactor);
    const Vec2 up = Vec2::Up();
    const Vec2 direction = (up + (m_State.m_LastGroundedNormal - up) * f).Normalized();
    const Vec2 walk = collider->GetGroundedInfo().GetWalkDirection(v).Normalized();
    const Vec2 boost = walk * (Dot(v, walk) * m_HorizontalJumpBoostFactor);
    Jump(v + direction * m_JumpVelocity + boost, true, true, true);
    return true;
}

void GroundedCharacterController::Jump(Vec2 a_Velocity, bool a_OverridePreviousVelocity, bool a_AllowLowJumps,
                                       bool a_ConsumeJumpInput) {
    if (a_AllowLowJumps) m_State.m_JumpCutPossible = true;
    if (a_ConsumeJumpInput) m_State.m_JumpInputIsCached = false;
    m_State.m_LastJumpTime = Clock();
    LaunchCharacter(a_Velocity, a_OverridePreviousVelocity);
    if (!OnJump.HasListeners()) return;
    PlayJumpSound();
    StopSlideSound();
    OnJump.Invoke();
}

void GroundedCharacterController::LaunchCharacter(Vec2 a_LaunchVelocity, bool a_OverridePreviousVelocity) {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    collider->m_Velocity =
        a_OverridePreviousVelocity ? a_LaunchVelocity : collider->m_Velocity + a_LaunchVelocity;
}

void GroundedCharacterController::UpdateJumpCut() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    Vec2 v = collider->m_Velocity;
    const Vec2 p = collider->m_PrevVelocity;
    const float cut = m_JumpCutVelocity;
    if (v.y <= cut && p.y > cut) m_State.m_JumpCutPossible = false;
    // Without a "Jump" button the button counts as held: nothing to release, no cut.
    const ButtonInput* jump = m_JumpInput.Get();
    const bool held = !jump || jump->m_IsPressed;
    if (m_State.m_JumpCutPossible && !held && v.y <= m_MinAllowedJumpCutVelocity) {
        m_State.m_JumpCutPossible = false;
        if (v.y > cut) v.y = cut;
    }
    collider->m_Velocity = v;
}

bool GroundedCharacterController::DidJustJump() const {
    return Clock() - m_State.m_LastJumpTime <= m_GroundedToleranceTime + kJustWindow + kTimeWindowEpsilon;
}

bool GroundedCharacterController::WasJustGrounded() const {
    return Clock() - m_State.m_LastGroundedTime <= kJustWindow + kTimeWindowEpsilon;
}

ButtonInput* GroundedCharacterController::GetJumpInput() const { return m_JumpInput.Get(); }

// ---- binding and sprite state ---------------------------------------------------------------------

void GroundedCharacterController::SetPlayerInput(PlayerInput* a_PlayerInput) {
    CharacterControllerBase::SetPlayerInput(a_PlayerInput);
    ButtonInput* jump = a_PlayerInput ? a_PlayerInput->GetButton("Jump") : nullptr;
    if (!jump) {
        Log::Error("Jump input not set up in character input");
        return;
    }
    m_JumpInput = jump;
}

SpriteState GroundedCharacterController::GetCurrentSpriteStateForDefault() const {
    ControlledCollider* collider = GetCollider();
    if (!collider) return "Idle";
    if (collider->IsGrounded()) {
        if (std::fabs(GetDirectedInputMovement().x) >= kInputDeadZone) return "Run";
        if (collider->GetGroundedInfo().IsDangling()) return "Dangling";
        return "Idle";
    }
    const Vec2 v = collider->m_Velocity;
    const bool straight = std::fabs(v.x) < kStraightSpeed;
    if (v.y > 0.0f) {
        if (DidJustJump()) return straight ? "JumpStraight" : "JumpSide";
        return straight ? "FallUpStraight" : "FallUpSide";
    }
    return straight ? "FallStraight" : "FallSide";
}

// ---- sounds ---------------------------------------------------------------------------------------

void GroundedCharacterController::ResolveJumpSounds() {
    if (!m_FindJumpSounds || !m_JumpSounds.empty()) return;
    SceneObject* first = GetSceneObject().GetChild(0);
    SceneObject* sounds = first ? first->GetChild(2) : nullptr;
    if (!sounds) return;
    for (int i = 0; i < 2; ++i) {
        SceneObject* holder = sounds->GetChild(i);
        m_JumpSounds.push_back(holder ? holder->GetComponent<AudioSource>() : nullptr);
    }
}

void GroundedCharacterController::PlayJumpSound() {
    if (m_JumpSounds.empty()) return;
    const int pick = GetEngine().GetRandom().Range(0, static_cast<int>(m_JumpSounds.size()));
    if (AudioSource* sound = m_JumpSounds[static_cast<size_t>(pick)].Get()) sound->Play();
}

namespace {
Ref<AudioSource> g_SlideSound;
}  // namespace

void GroundedCharacterController::PublishSlideSound(AudioSource* a_SlideSound) {
    g_SlideSound = a_SlideSound;
}

AudioSource* GroundedCharacterController::GetPublishedSlideSound() { return g_SlideSound.Get(); }

void GroundedCharacterController::StopSlideSound() {
    if (AudioSource* slide = g_SlideSound.Get()) slide->Stop();
}

// ---- clock and context ----------------------------------------------------------------------------

double GroundedCharacterController::Clock() const { return GetEngine().GetClock().GetFixedTime(); }

float GroundedCharacterController::StepLength() const { return GetEngine().GetClock().GetFixedStepF(); }

bool GroundedCharacterController::IsGrounded() const {
    ControlledCollider* collider = GetCollider();
    return collider && collider->IsGrounded();
}

// ---- data -----------------------------------------------------------------------------------------

void GroundedCharacterController::Reflect(FieldVisitor& v) {
    CharacterControllerBase::Reflect(v);
    v.Field("m_WalkForce", m_WalkForce);
    v.Field("m_WalkForceApplyLimit", m_WalkForceApplyLimit);
    v.Field("m_StoppingForce", m_StoppingForce);
    v.Field("m_ApplyStoppingForceWhenActivelyBraking", m_ApplyStoppingForceWhenActivelyBraking);
    v.Field("m_AirControl", m_AirControl);
    v.Field("m_AirForceApplyLimit", m_AirForceApplyLimit);
    v.Field("m_DragConstant", m_DragConstant);
    v.Field("m_Gravity", m_Gravity);
    v.Field("m_ApplyGravityOnGround", m_ApplyGravityOnGround);
    v.Field("m_ApplyGravityIntoGroundNormal", m_ApplyGravityIntoGroundNormal);
    v.Field("m_FrictionConstant", m_FrictionConstant);
    v.Field("m_AlignRotationToGroundedNormal", m_AlignRotationToGroundedNormal);
    v.Field("m_JumpVelocity", m_JumpVelocity);
    v.Field("m_JumpCutVelocity", m_JumpCutVelocity);
    v.Field("m_MinAllowedJumpCutVelocity", m_MinAllowedJumpCutVelocity);
    v.Field("m_GroundedToleranceTime", m_GroundedToleranceTime);
    v.Field("m_JumpCacheTime", m_JumpCacheTime);
    v.Field("m_JumpAlignedToGroundFactor", m_JumpAlignedToGroundFactor);
    v.Field("m_HorizontalJumpBoostFactor", m_HorizontalJumpBoostFactor);
    v.Field("m_ResetVerticalSpeedOnJumpIfMovingDown", m_ResetVerticalSpeedOnJumpIfMovingDown);
    v.Field("m_JumpSounds", m_JumpSounds);
}

void GroundedCharacterController::OnLoadedFromData(const FieldPresence& given) {
    CharacterControllerBase::OnLoadedFromData(given);
    m_FindJumpSounds = !given.Has("m_JumpSounds");
}

// The hero's children exist once the scene is linked, whatever order it was built in.
void GroundedCharacterController::OnLink() {
    CharacterControllerBase::OnLink();
    ResolveJumpSounds();
}

VELMAR_REGISTER_COMPONENT(GroundedCharacterController);

}  // namespace velmar
