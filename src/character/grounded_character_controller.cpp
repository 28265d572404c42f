/*
 * Moves the hero by walking, jumping and falling while no ability module does. In each step
 * UpdateController first notes in m_State when the ground, a side surface and the jump button were
 * last met; DefaultUpdateMovement then samples ground and input, applies the jump cut and either
 * jumps or walks, with one velocity handed to the collider. Small getters pack the tunables into
 * the settings the motion rules take. Other code can use the force operations, TryDefaultJump and
 * UpdateJumpCut to build a step of its own from the same rules.
 */
#include "character/grounded_character_controller.hpp"

#include <cmath>

#include "collision/collision_state.hpp"
#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/class_wide.hpp"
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
        // Both values outlive the contact: after the ground is left, the late-jump window counts
        // from this time.
        m_State.m_LastGroundedTime = now;
        m_State.m_LastGroundedNormal = collider->GetGroundedInfo().GetNormal();
    }
    if (collider->GetSideCastInfo().m_HasHitSide) m_State.m_LastTouchingSurfaceTime = now;

    ButtonInput* jump = m_JumpInput.Get();
    if (!jump) return;
    if (jump->m_WasJustPressed) {
        // Consumed here: later readers in this step see no press.
        jump->m_WasJustPressed = false;
        // The press is remembered as a time and a flag, so a jump pressed shortly before landing
        // still happens on the ground.
        m_State.m_LastJumpPressedTime = now;
        m_State.m_JumpInputIsCached = true;
    } else if (!m_State.m_JumpInputIsCached) {
        return;
    }
    // With a cache time of 0.1 s, a press at 1.00 is dropped at 1.10; the epsilon keeps rounding
    // from adding a step. A new press runs through this test too, so a cache time of 0 drops it
    // before the movement sees it.
    if (now - m_State.m_LastJumpPressedTime >= static_cast<double>(m_JumpCacheTime) - kTimeWindowEpsilon) {
        m_State.m_JumpInputIsCached = false;
    }
}

// ---- default movement -----------------------------------------------------------------------------

// Reads the collider's velocity once, writes it once and hands one velocity to the move. What the collider
// holds at the move becomes its previous velocity, which the next step's jump cut reads; so the one write
// is the velocity after this step's jump cut (or its jump).
void GroundedCharacterController::DefaultUpdateMovement() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    const motion::GroundSample ground = motion::SampleGround(*collider);
    const motion::MotionInput input = GetMotionInput();
    const motion::JumpCutResult cut = motion::JumpCut(GetJumpCutSettings(), m_State.m_JumpCutPossible, input,
                                                      collider->m_Velocity, collider->m_PrevVelocity);
    // Stored before Jump can run, because Jump sets the flag to true again for the new jump. The
    // new jump can be cut from the next step on.
    m_State.m_JumpCutPossible = cut.m_CutPossible;
    if (DefaultJumpAllowed(ground.m_IsGrounded)) {
        // Takes the last grounded normal rather than the sample's, since in the late-jump window
        // the sample is already off the ground.
        const Vec2 jump =
            motion::JumpVelocity(GetJumpSettings(), ground, m_State.m_LastGroundedNormal, cut.m_Velocity);
        // Jump leaves the velocity in the collider before its listeners run. The jump step applies no
        // input, gravity, drag, braking or friction.
        Jump(jump, true, true, true);
        // Passes the computed jump, so a velocity written to the collider by an OnJump listener
        // does not replace it for this move.
        collider->UpdateWithVelocity(jump);
        return;
    }
    collider->m_Velocity = cut.m_Velocity;
    collider->UpdateWithVelocity(
        motion::Walk(GetWalkSettings(ground), ground, input, cut.m_Velocity, StepLength()));
    // Runs after the move, to align with the ground the character has reached and not the one it
    // left. A jump step returns earlier and keeps its rotation.
    TryAligningWithGround();
}

motion::MotionInput GroundedCharacterController::GetMotionInput() const {
    motion::MotionInput input;
    input.m_Move = GetInputMovement();
    input.m_Right = GetSceneObject().GetRight().XY();
    // Without a "Jump" button the button counts as held: nothing to release, no cut.
    const ButtonInput* jump = m_JumpInput.Get();
    input.m_JumpHeld = !jump || jump->m_IsPressed;
    return input;
}

motion::PushSettings GroundedCharacterController::GetPushSettings(bool a_Grounded) const {
    if (a_Grounded) return {m_WalkForce, m_WalkForceApplyLimit};
    // Air control scales the force alone; the air has a speed limit of its own. A walk force of 50
    // with air control 0.4 pushes with 20.
    return {m_WalkForce * m_AirControl, m_AirForceApplyLimit};
}

// The sample only chooses between ground and air push. The other settings are the same in both,
// and the motion rules decide which of them act off the ground.
motion::WalkSettings GroundedCharacterController::GetWalkSettings(
    const motion::GroundSample& a_Ground) const {
    motion::WalkSettings walk;
    walk.m_Push = GetPushSettings(a_Ground.m_IsGrounded);
    walk.m_Gravity = GetGravitySettings();
    walk.m_Drag = m_DragConstant;
    walk.m_Brake = {m_StoppingForce, m_ApplyStoppingForceWhenActivelyBraking};
    walk.m_Friction = m_FrictionConstant;
    return walk;
}

motion::GravitySettings GroundedCharacterController::GetGravitySettings() const {
    // Filled by position: the order must follow the struct's fields, and swapping the two flags
    // would still compile.
    return {m_Gravity, m_ApplyGravityOnGround, m_ApplyGravityIntoGroundNormal};
}

motion::JumpSettings GroundedCharacterController::GetJumpSettings() const {
    return {m_JumpVelocity, m_JumpAlignedToGroundFactor, m_HorizontalJumpBoostFactor,
            m_ResetVerticalSpeedOnJumpIfMovingDown};
}

motion::JumpCutSettings GroundedCharacterController::GetJumpCutSettings() const {
    // By position again, two floats: the speed to cut to, then the highest speed at which a cut
    // may happen.
    return {m_JumpCutVelocity, m_MinAllowedJumpCutVelocity};
}

// ---- force operations -----------------------------------------------------------------------------

Vec2 GroundedCharacterController::GetDirectedInputMovement() const {
    // Samples ground and input anew on each call, so after a move it answers for the new contacts,
    // unlike the single sample DefaultUpdateMovement works with.
    return motion::DirectedInput(SampleGround(), GetMotionInput());
}

float GroundedCharacterController::GetInputForce() const { return GetPushSettings(IsGrounded()).m_Force; }

float GroundedCharacterController::GetInputForceApplyLimit() const {
    return GetPushSettings(IsGrounded()).m_ApplyLimit;
}

Vec2 GroundedCharacterController::ClampInputVelocity(Vec2 a_InputMovement, Vec2 a_Velocity,
                                                     float a_Limit) const {
    return motion::ClampInputAcceleration(a_InputMovement, a_Velocity, a_Limit);
}

Vec2 GroundedCharacterController::GetGravity() const {
    return motion::GravityAcceleration(GetGravitySettings(), SampleGround());
}

Vec2 GroundedCharacterController::GetStoppingForce(Vec2 a_Velocity, float a_StoppingForce) const {
    // The caller's deceleration replaces the controller's, while the active-braking switch stays
    // the controller's. The result is a velocity change already scaled by the step length: add it
    // to the velocity, not to a sum of accelerations.
    const motion::BrakeSettings brake{a_StoppingForce, m_ApplyStoppingForceWhenActivelyBraking};
    return motion::StoppingChange(brake, SampleGround(), GetMotionInput(), a_Velocity, StepLength());
}

Vec2 GroundedCharacterController::GetFriction(Vec2 a_Velocity, float a_FrictionConstant) const {
    // Also a finished one-step change. To match Walk, pass in the velocity after braking.
    return motion::FrictionChange(a_FrictionConstant, SampleGround(), a_Velocity, StepLength());
}

void GroundedCharacterController::TryAligningWithGround() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    // Off the ground, or with alignment switched off, the character is turned upright instead of
    // keeping its last tilt.
    if (m_AlignRotationToGroundedNormal && IsGrounded()) {
        const Vec2 n = collider->GetGroundedInfo().GetNormal();
        collider->RotateToAlignWithNormal(Vec3{n.x, n.y, 0.0f}, RotateMethod::FromBottom);
    } else {
        collider->RotateToAlignWithNormal(Vec3::Up(), RotateMethod::FromBottom);
    }
}

// ---- jumping --------------------------------------------------------------------------------------

bool GroundedCharacterController::DefaultJumpAllowed(bool a_Grounded) const {
    // A cached press is needed in every case. With a tolerance of 0.1 s, ground left at 2.00 still
    // allows a jump at 2.10 but not at 2.12.
    if (!m_State.m_JumpInputIsCached) return false;
    // The late-jump window is inclusive.
    if (!a_Grounded && Clock() - m_State.m_LastGroundedTime > m_GroundedToleranceTime + kTimeWindowEpsilon)
        return false;
    // Prevents a second jump in mid-air: just after a jump the ground was touched so recently that
    // the late-jump window alone would let another press through.
    return !DidJustJump();
}

bool GroundedCharacterController::TryDefaultJump() {
    ControlledCollider* collider = GetCollider();
    // Only sets the collider's velocity; the caller still has to move the body. The jump cut is
    // not run here, so the velocity is taken as it stands.
    if (!collider || !DefaultJumpAllowed(collider->IsGrounded())) return false;
    Jump(motion::JumpVelocity(GetJumpSettings(), motion::SampleGround(*collider),
                              m_State.m_LastGroundedNormal, collider->m_Velocity),
         true, true, true);
    return true;
}

void GroundedCharacterController::Jump(Vec2 a_Velocity, bool a_OverridePreviousVelocity, bool a_AllowLowJumps,
                                       bool a_ConsumeJumpInput) {
    // False leaves the flag as it was, so a cut still open from an earlier jump stays possible.
    if (a_AllowLowJumps) m_State.m_JumpCutPossible = true;
    if (a_ConsumeJumpInput) m_State.m_JumpInputIsCached = false;
    // Flags and time are set before the listeners run: a listener asking DidJustJump gets true,
    // and a consumed press cannot start another jump from inside one.
    m_State.m_LastJumpTime = Clock();
    LaunchCharacter(a_Velocity, a_OverridePreviousVelocity);
    // The sounds depend on the event: with no listener the jump sound does not play and the slide
    // sound is not stopped.
    if (!OnJump.HasListeners()) return;
    PlayJumpSound();
    StopSlideSound();
    OnJump.Invoke();
}

void GroundedCharacterController::LaunchCharacter(Vec2 a_LaunchVelocity, bool a_OverridePreviousVelocity) {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    // From velocity (3, 0), a launch of (0, 8) gives (0, 8) when overriding and (3, 8) when added.
    collider->m_Velocity =
        a_OverridePreviousVelocity ? a_LaunchVelocity : collider->m_Velocity + a_LaunchVelocity;
}

void GroundedCharacterController::UpdateJumpCut() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    // The same cut DefaultUpdateMovement makes, for steps in which something else moves the
    // character. Call it before the move, which replaces the previous velocity the cut compares
    // with.
    const motion::JumpCutResult cut =
        motion::JumpCut(GetJumpCutSettings(), m_State.m_JumpCutPossible, GetMotionInput(),
                        collider->m_Velocity, collider->m_PrevVelocity);
    m_State.m_JumpCutPossible = cut.m_CutPossible;
    collider->m_Velocity = cut.m_Velocity;
}

bool GroundedCharacterController::DidJustJump() const {
    // Reaches past the late-jump window by kJustWindow, which is what lets DefaultJumpAllowed rule
    // out a repeated jump. A longer tolerance time thus also lengthens the pause between two jumps
    // and the time the jump sprites show.
    return Clock() - m_State.m_LastJumpTime <= m_GroundedToleranceTime + kJustWindow + kTimeWindowEpsilon;
}

bool GroundedCharacterController::WasJustGrounded() const {
    // Also true while standing, because UpdateController renews the time in each step on the
    // ground.
    return Clock() - m_State.m_LastGroundedTime <= kJustWindow + kTimeWindowEpsilon;
}

ButtonInput* GroundedCharacterController::GetJumpInput() const { return m_JumpInput.Get(); }

// ---- binding and sprite state ---------------------------------------------------------------------

void GroundedCharacterController::SetPlayerInput(PlayerInput* a_PlayerInput) {
    // The base call comes first and binds the input and its "Move" direction, so a missing "Jump"
    // button does not stop the character from walking.
    CharacterControllerBase::SetPlayerInput(a_PlayerInput);
    ButtonInput* jump = a_PlayerInput ? a_PlayerInput->GetButton("Jump") : nullptr;
    // If no button was bound before, UpdateController caches no press and the default jump cannot
    // start.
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
        // Input decides, not speed: a character sliding to a stop shows "Idle", and one pushing
        // against a wall shows "Run". On a 60 degree slope a full push has a horizontal part of
        // only 0.25, still above the dead zone.
        if (std::fabs(GetDirectedInputMovement().x) >= kInputDeadZone) return "Run";
        if (collider->GetGroundedInfo().IsDangling()) return "Dangling";
        return "Idle";
    }
    const Vec2 v = collider->m_Velocity;
    const bool straight = std::fabs(v.x) < kStraightSpeed;
    // Rising shows a jump sprite only shortly after a jump; later, or when something else threw
    // the character up, it shows the "FallUp" ones. A vertical speed of exactly 0 counts as
    // falling.
    if (v.y > 0.0f) {
        if (DidJustJump()) return straight ? "JumpStraight" : "JumpSide";
        return straight ? "FallUpStraight" : "FallUpSide";
    }
    return straight ? "FallStraight" : "FallSide";
}

// ---- sounds ---------------------------------------------------------------------------------------

void GroundedCharacterController::ResolveJumpSounds() {
    // The empty check keeps a second link from adding the sounds twice.
    if (!m_FindJumpSounds || !m_JumpSounds.empty()) return;
    // Found by position, not by name: the first two children of the third child of the hero's
    // first child. Reordering these objects in the scene changes which sounds are used.
    SceneObject* first = GetSceneObject().GetChild(0);
    SceneObject* sounds = first ? first->GetChild(2) : nullptr;
    if (!sounds) return;
    for (int i = 0; i < 2; ++i) {
        SceneObject* holder = sounds->GetChild(i);
        // A missing source is stored as null, so the list has two entries after any successful
        // search.
        m_JumpSounds.push_back(holder ? holder->GetComponent<AudioSource>() : nullptr);
    }
}

void GroundedCharacterController::PlayJumpSound() {
    if (m_JumpSounds.empty()) return;
    // The draw comes before the entry is looked at: an empty one makes this jump silent, and no
    // other is picked.
    const int pick = GetEngine().GetRandom().Range(0, static_cast<int>(m_JumpSounds.size()));
    if (AudioSource* sound = m_JumpSounds[static_cast<size_t>(pick)].Get()) sound->Play();
}

namespace {
// One reference for the whole class, so a jump by any controller stops the slide sound published
// last. It is registered as class-wide below, so that Resimulate can set it aside while a second
// engine runs.
Ref<AudioSource> g_SlideSound;
}  // namespace
VELMAR_CLASS_WIDE_FIELD(g_SlideSound);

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

motion::GroundSample GroundedCharacterController::SampleGround() const {
    ControlledCollider* collider = GetCollider();
    // Without a collider the default sample applies: off the ground, normal (0, 1).
    return collider ? motion::SampleGround(*collider) : motion::GroundSample{};
}

// ---- data -----------------------------------------------------------------------------------------

void GroundedCharacterController::Reflect(FieldVisitor& v) {
    // The quoted names are the keys level data uses, so renaming one cuts existing data off from
    // its field. "m_JumpSounds" is also looked up by name in OnLoadedFromData.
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
    // Presence decides, not content: data that gives an empty list leaves the jumps silent, while
    // data without the field starts the search in OnLink.
    m_FindJumpSounds = !given.Has("m_JumpSounds");
}

// The hero's children exist once the scene is linked, whatever order it was built in.
void GroundedCharacterController::OnLink() {
    CharacterControllerBase::OnLink();
    // Depends on the flag OnLoadedFromData sets, so the data has to be loaded before the link.
    ResolveJumpSounds();
}

VELMAR_REGISTER_COMPONENT(GroundedCharacterController);

}  // namespace velmar
