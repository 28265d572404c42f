#pragma once
// A Balancer that returns to its start time whenever a course of the in-scene level switcher starts.
#include "level/balancer.hpp"
#include "level/level_start_listener.hpp"

namespace velmar {

class RunnerDemoBalancer : public Balancer, public LevelStartListener {
public:
    void ResetStart() override;
    void OnEnable() override;
    void Reflect(FieldVisitor& v) override;

    // Level data: the curve time at enabling and at every course start.
    float m_StartTime = 0.0f;
};

}  // namespace velmar
