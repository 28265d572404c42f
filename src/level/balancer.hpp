#pragma once
// Rocks its object about the play plane's normal following a curve: curve value 0 gives -m_MaxAngle, 1 gives
// +m_MaxAngle. The swing replaces any other rotation of the object every step. It is taken about the parent's
// z axis (the world's for a root object), so a balancer under the turning world rocks in the play plane
// before and after a turn.
#include "platform/animation/animation_curve.hpp"
#include "platform/component.hpp"

namespace velmar {

class Balancer : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    float GetTime() const { return m_Time; }

    // Level data.
    // Curve time units per second.
    float m_MovementSpeed = 0.0f;
    // Half the swing, degrees.
    float m_MaxAngle = 0.0f;
    AnimationCurve m_RotationCurve;

protected:
    // Run-time state: curve time.
    float m_Time = 0.0f;
};

}  // namespace velmar
