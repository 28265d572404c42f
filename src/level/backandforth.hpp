#pragma once
// A patrol: shuttles its object between two local positions, `back` at phase 0 and `forth` at phase 1, and
// turns it about at each end (a patrolling enemy faces where it walks). `dead` freezes it where it is.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class backandforth : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    // Level data. Positions are in the parent's frame.
    Vec3 back;
    Vec3 forth;
    float phase = 0.0f;
    // Phase change per second.
    float speed = 0.5f;
    // +1 or -1: the sense of the phase change.
    float phaseDirection = 1.0f;
    bool dead = false;
    // Turn half a turn about the object's own y axis at each end.
    bool flip = true;
};

}  // namespace velmar
