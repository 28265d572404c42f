#pragma once
// A kinematic platform for tests and the demo course: it slides back and forth along a straight line at a
// constant speed and/or turns at a constant rate about the z axis, in its parent's frame (the world's for a
// root object), as a pure function of its own step count (deterministic, no drift). It moves in the movers
// phase, before the solver and the characters.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class SimpleMovingPlatform : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnFirstStep() override;
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    // Seconds of motion so far.
    double GetTime() const;
    // The local pose after `seconds` of motion.
    Vec3 PositionAt(double seconds) const;
    Quat RotationAt(double seconds) const;

    // Settings.
    Vec3 m_Velocity;              // units per second along the line, in the parent's frame
    float m_TravelTime = 0.0f;    // seconds before turning back; 0: never turns back
    float m_AngularSpeed = 0.0f;  // degrees per second about the parent's z axis, counter-clockwise

private:
    void Place();

    Vec3 m_StartPosition;
    Quat m_StartRotation;
    long long m_Steps = 0;
};

}  // namespace velmar
