/*
 * Moves cameras after a target at fixed steps, and drives a small demonstration cube. Both
 * followers close a share of the remaining gap each step, so they slow down as they near the goal.
 * The tracker also leads the hero and copies its heading, while the simpler follower keeps an
 * offset that comes from the level, the starting positions or a preset. The cube reads input every
 * frame, pushes its rigidbody, and changes the follower's settings, which the follower picks up at
 * its next step.
 */
#include "presentation/camera_followers.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {

// ---- BasicCameraTracker ------------------------------------------------------------------------------

void BasicCameraTracker::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("smoothing", smoothing);
    v.Field("rotationSmoothing", rotationSmoothing);
    v.Field("player", player);
    v.Field("controlUi", controlUi);
}

void BasicCameraTracker::OnCreate() { StartSequence(Intro()); }

// Runs as a coroutine: until the wait ends, the smoothing values from the level apply, so a level
// can give its opening a different camera pace.
Sequence BasicCameraTracker::Intro() {
    co_await WaitSeconds{kIntroSeconds};
    smoothing = kSettledSmoothing;
    rotationSmoothing = kSettledSmoothing;
    // The control UI is optional. If it is set, it is switched on only once the intro is over.
    if (SceneObject* ui = controlUi.Get()) ui->SetActive(true);
}

void BasicCameraTracker::OnFixedStep() {
    SceneObject* hero = player.Get();
    if (!hero) return;
    SceneObject& self = GetSceneObject();
    const SceneObject* anchor = hero->GetChild(0);
    // The sign of the first child's x scale tells which way the hero faces. A positive scale puts
    // the goal 0.3 to the right; a zero or negative scale, or no child at all, puts it 0.3 to the
    // left.
    const float lead = anchor && anchor->GetLocalScale().x > 0.0f ? kLead : -kLead;
    const Vec3 goal = hero->GetPosition() + Vec3{lead, 0.0f, 0.0f};
    const Vec3 position = self.GetPosition();
    // With 0.04, a gap of 1 shrinks to 0.96 after one step and about 0.92 after two. The clamp
    // stops values above 1 from overshooting the goal.
    self.SetPosition(position + (goal - position) * Clamp01(smoothing));
    // Follow the hero's heading only: no pitch or roll ever reaches the camera.
    const Quat blended = Slerp(self.GetRotation(), hero->GetRotation(), Clamp01(rotationSmoothing));
    float heading = std::fmod(blended.EulerAngles().y, 360.0f);
    // fmod keeps the sign of its input, so -30 has to be lifted to 330 to keep the heading within
    // 0 to 360.
    if (heading < 0.0f) heading += 360.0f;
    self.SetRotation(Quat::Euler(0.0f, heading, 0.0f));
}

VELMAR_REGISTER_COMPONENT(BasicCameraTracker);

// ---- dg_simpleCamFollow ------------------------------------------------------------------------------

void dg_simpleCamFollow::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("target", target);
    v.Field("laziness", laziness);
    v.Field("lookAtTarget", lookAtTarget);
    v.Field("takeOffsetFromInitialPos", takeOffsetFromInitialPos);
    v.Field("generalOffset", generalOffset);
}

void dg_simpleCamFollow::OnCreate() {
    // Replaces the offset from the level with the starting distance, so the camera keeps the
    // framing it was placed with.
    if (takeOffsetFromInitialPos && target) generalOffset = GetSceneObject().GetPosition() - target->GetPosition();
}

void dg_simpleCamFollow::OnFixedStep() {
    SceneObject* t = target.Get();
    if (!t) {
        if (!warningAlreadyShown) {
            Log::Info("Warning: You should specify a target in the simpleCamFollow script.");
            warningAlreadyShown = true;
        }
        return;
    }
    SceneObject& self = GetSceneObject();
    whereCameraShouldBe = t->GetPosition() + generalOffset;
    // Laziness 10 closes a tenth of the gap per step. Zero would divide by zero and instead jumps
    // straight to the goal, as does anything from 0 to 1. Negative values clamp to a share of 0,
    // which leaves the camera in place.
    const float share = laziness != 0.0f ? Clamp01(1.0f / laziness) : 1.0f;
    const Vec3 position = self.GetPosition();
    self.SetPosition(position + (whereCameraShouldBe - position) * share);
    // Aims from the position just set; using the old one would leave the aim a step behind.
    if (lookAtTarget) self.SetRotation(LookRotation(t->GetPosition() - self.GetPosition()));
}

void dg_simpleCamFollow::ApplyPreset(int a_Preset) {
    struct Preset {
        Vec3 offset;
        bool lookAt;
        float laziness;
        bool orthographic;
        bool resetRotation;
    };
    static constexpr Preset kPresets[] = {
        {{0.0f, 0.2f, -10.0f}, false, 10.0f, false, true},
        {{0.0f, 0.8f, -6.0f}, true, 40.0f, false, false},
        {{0.0f, 0.0f, -15.0f}, false, 20.0f, true, true},
    };
    // Presets are numbered from 1, and other numbers change nothing, which also keeps the table
    // index in range.
    if (a_Preset < 1 || a_Preset > 3) return;
    const Preset& p = kPresets[a_Preset - 1];
    generalOffset = p.offset;
    lookAtTarget = p.lookAt;
    laziness = p.laziness;
    orthographic = p.orthographic;
    if (Camera* camera = GetSceneObject().GetComponent<Camera>()) camera->m_Orthographic = p.orthographic;
    // With lookAtTarget off, OnFixedStep no longer writes the rotation, so a tilt left from
    // looking at the target would stay. Preset 2 looks at the target and needs no reset.
    if (p.resetRotation) GetSceneObject().SetRotation(Quat::Identity());
}

VELMAR_REGISTER_COMPONENT(dg_simpleCamFollow);

// ---- simpleFollow_cubeMovement -----------------------------------------------------------------------

void simpleFollow_cubeMovement::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("followScript", followScript);
}

void simpleFollow_cubeMovement::OnCreate() {
    m_Body = GetSceneObject().GetComponent<Rigidbody>();
    // Without a reference from the level, the follower is looked up on the object of the camera
    // found in the scene. It may still be missing, in which case the cube moves without camera
    // control.
    if (!followScript) {
        if (Camera* camera = GetScene().FindComponent<Camera>()) {
            followScript = camera->GetSceneObject().GetComponent<dg_simpleCamFollow>();
        }
    }
    // A follower that measures its own offset is left alone, since the preset would overwrite
    // generalOffset.
    if (dg_simpleCamFollow* follow = followScript.Get(); follow && !follow->takeOffsetFromInitialPos) follow->ApplyPreset(1);
}

void simpleFollow_cubeMovement::OnFrame() {
    const InputDevice* input = FindInputDevice(GetEngine());
    if (!input) return;
    if (Rigidbody* body = m_Body.Get()) {
        const float h = input->GetAxis("Horizontal");
        // Below this threshold the velocity isn't touched, so the body coasts instead of being
        // stopped. Above it only x is set: an axis value of 0.5 gives 3.5, and falling speed is
        // kept.
        if (std::fabs(h) > 0.1f) {
            const Vec3 v = body->GetVelocity();
            body->SetVelocity({h * kMoveSpeed, v.y, v.z});
        }
        const float now = static_cast<float>(GetEngine().GetClock().GetFrameTime());
        // lastJump starts far in the past so that the first jump isn't held back. Keeping the
        // vertical axis up repeats the jump each time the cooldown of 1.2 seconds has passed.
        if (now > lastJump + kJumpCooldown && (input->GetAxis("Vertical") > 0.05f || input->GetButtonDown("Jump"))) {
            body->AddImpulse({0.0f, kJumpImpulse, 0.0f});
            lastJump = now;
        }
    }
    dg_simpleCamFollow* follow = followScript.Get();
    if (!follow) return;
    for (int preset = 1; preset <= 3; ++preset) {
        const std::string key = std::to_string(preset);
        // Key names are spelled as KeyName returns them, so the top row and the keypad both work.
        if (input->GetKeyDown(key) || input->GetKeyDown("Keypad" + key)) follow->ApplyPreset(preset);
    }
    if (input->GetKeyDown("L")) {
        follow->lookAtTarget = !follow->lookAtTarget;
        // Nothing else would level the camera once the follower stops aiming.
        if (!follow->lookAtTarget) follow->GetSceneObject().SetRotation(Quat::Identity());
    }
}

VELMAR_REGISTER_COMPONENT(simpleFollow_cubeMovement);

}  // namespace velmar
