#pragma once
// Slides its object back and forth along a direction following a curve: curve value 0 puts it at
// -m_MaxDistance from its base, 1 at +m_MaxDistance. Positions and the direction are in the parent's frame,
// so a mover under the turning world keeps its path in the play plane after a turn and after a checkpoint
// restores the turn angle (for a root object the parent's frame is the world's).
#include "platform/animation/animation_curve.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class Mover : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    float GetTime() const { return m_Time; }
    Vec3 GetStartPosition() const { return m_StartPosition; }

    // Level data.
    // Curve time units per second.
    float m_MovementSpeed = 0.0f;
    // Half the travel, units.
    float m_MaxDistance = 0.0f;
    // Normalised at use; in the parent's frame, or the object's own when m_MoveAlignedToRotation.
    Vec3 m_Direction;
    AnimationCurve m_MoveCurve;
    bool m_MoveAlignedToRotation = false;
    // true: offsets from the start position; false: from the current position (added again every step).
    bool b_startPosition = false;

protected:
    // Run-time state.
    float m_Time = 0.0f;
    // The local position taken when the object is created.
    Vec3 m_StartPosition;
};

}  // namespace velmar
