#pragma once
// A Rotator that returns to the rotation it had when enabled whenever a course of the in-scene level
// switcher starts. The rotation is kept in the parent's frame, so a reset after a world turn does not turn
// the object back out of the play plane.
#include "level/level_start_listener.hpp"
#include "level/rotator.hpp"
#include "platform/math.hpp"

namespace velmar {

class RunnerDemoRotator : public Rotator, public LevelStartListener {
public:
    void ResetStart() override;
    void OnEnable() override;

    Quat GetStartRotation() const { return m_StartRotation; }

private:
    // Run-time state: the local rotation at enabling.
    Quat m_StartRotation;
};

}  // namespace velmar
