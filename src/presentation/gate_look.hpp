#pragma once
// A gate that looks open once it is: while its collider blocks the way the gate stands where it was placed;
// once a level event makes the collider passable (a trigger, or off), the gate sinks into the ground.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class Collider;

class GateLook : public Component {
public:
    bool IsOpen() const;

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    Ref<Collider> m_Gate;
    // Units it sinks (its height), and how long that takes.
    float m_SinkDepth = 4.0f;
    float m_SinkSeconds = 0.8f;

private:
    Vec3 m_Start;
    float m_Sunk = 0.0f;
};

}  // namespace velmar
