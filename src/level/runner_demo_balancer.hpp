#pragma once
// A Balancer that returns to its start time whenever a course of the in-scene level switcher starts.
#include "level/balancer.hpp"
#include "level/level_start_event.hpp"

namespace velmar {

class RunnerDemoBalancer : public Balancer {
public:
    // Subscribed to the course-start event while enabled.
    void ResetStart();
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    // Level data: the curve time at enabling and at every course start.
    float m_StartTime = 0.0f;

private:
    LevelStartEvent::ListenerId m_LevelStartListener = 0;
};

}  // namespace velmar
