#pragma once
// Spins its object about its own z axis at a constant rate.
#include "platform/component.hpp"

namespace velmar {

class Rotator : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    // Level data: degrees per second, counter-clockwise seen from -z (the camera's side).
    float m_MovementSpeed = 0.0f;
};

}  // namespace velmar
