#pragma once
// Cameras that follow the hero: the game's tracker (smoothed trail with a lead in the facing direction,
// turning only about the vertical axis) and a simpler follower with a fixed offset.
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class SceneObject;
class Rigidbody;

class BasicCameraTracker : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnCreate() override;
    void OnFixedStep() override;

    // Level data; both smoothings become kSettledSmoothing after the intro.
    float smoothing = 0.04f;
    float rotationSmoothing = 0.04f;
    Ref<SceneObject> player;
    Ref<SceneObject> controlUi;

    static constexpr float kIntroSeconds = 2.5f;
    static constexpr float kSettledSmoothing = 0.04f;
    static constexpr float kLead = 0.3f;

private:
    Sequence Intro();
};

class dg_simpleCamFollow : public Component {  // NOLINT(readability-identifier-naming): level data names it
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnCreate() override;
    void OnFixedStep() override;
    // The presets of the demonstration scene (1, 2 or 3).
    void ApplyPreset(int a_Preset);

    Ref<SceneObject> target;
    float laziness = 10.0f;
    bool lookAtTarget = true;
    bool takeOffsetFromInitialPos = true;
    Vec3 generalOffset;
    bool orthographic = false;

    Vec3 whereCameraShouldBe;
    bool warningAlreadyShown = false;
};

// The demonstration cube: moves with the horizontal axis, jumps, and switches the follower's presets.
class simpleFollow_cubeMovement : public Component {  // NOLINT(readability-identifier-naming)
public:
    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;

    Ref<dg_simpleCamFollow> followScript;
    float lastJump = -1000.0f;

    static constexpr float kMoveSpeed = 7.0f;
    static constexpr float kJumpImpulse = 8.0f;
    static constexpr float kJumpCooldown = 1.2f;

private:
    Ref<Rigidbody> m_Body;
};

}  // namespace velmar
