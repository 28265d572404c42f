#pragma once
// Turns a visual about its own z axis at a steady rate, every frame (a saw blade that spins). Visual only:
// the hazard's trigger does not turn.
#include "platform/component.hpp"

namespace velmar {

class SpinVisual : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;

    float m_DegreesPerSecond = 360.0f;  // positive: counter-clockwise seen from -z (the camera)

private:
    float m_Angle = 0.0f;
};

}  // namespace velmar
