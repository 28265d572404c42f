#pragma once
// A Rotator that returns to the rotation it had when enabled whenever a course of the in-scene level
// switcher starts. The rotation is kept in the parent's frame, so a reset after a world turn does not turn
// the object back out of the play plane.
#include "level/level_start_event.hpp"
#include "level/rotator.hpp"
#include "platform/math.hpp"

namespace velmar {

class RunnerDemoRotator : public Rotator {
public:
    // Subscribed to the course-start event while enabled.
    void ResetStart();
    void OnEnable() override;
    void OnDisable() override;

    Quat GetStartRotation() const { return m_StartRotation; }

private:
    // Run-time state: the local rotation at enabling.
    Quat m_StartRotation;
    LevelStartEvent::ListenerId m_LevelStartListener = 0;
};

}  // namespace velmar
