#pragma once
// Smooths the display of an object that moves only at physics steps: it samples the mover's pose every step
// and, every frame after the updates, places its own object between (or ahead of) the last two samples.
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "presentation/sprite_interpolation.hpp"

namespace velmar {

class SceneObject;

class FixedUpdateRenderInterpolator : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void OnLateFrame() override;

    // Level data.
    Ref<SceneObject> m_ActualMover;
    SpriteInterpolation m_SpriteInterpolation = SpriteInterpolation::None;

    // Samples, taken from the mover when created so the first frames do not start at the origin.
    Vec3 m_LastFixedUpdatePosition;
    Vec3 m_CurrentFixedUpdatePosition;
    Vec3 m_LastDisplacement;
    Quat m_LastFixedUpdateRotation;
    Quat m_CurrentFixedUpdateRotation;
    Quat m_LastRotation;

private:
    // A step moving the mover further than this is a teleport and is not smoothed.
    static constexpr float kTeleportDistance = 1.0f;
};

}  // namespace velmar
