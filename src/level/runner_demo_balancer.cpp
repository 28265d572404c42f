/*
 * Sets the curve time inherited from Balancer to m_StartTime on enabling and on each course start
 * heard while enabled.
 */
#include "level/runner_demo_balancer.hpp"

#include "platform/registry.hpp"

namespace velmar {

void RunnerDemoBalancer::OnEnable() {
    m_Time = m_StartTime;
    // The callback captures this, so OnDisable must remove it by the stored id.
    m_LevelStartListener = LevelStartEvent::Shared().AddListener(*this, [this] { ResetStart(); });
}

void RunnerDemoBalancer::OnDisable() {
    LevelStartEvent::Shared().RemoveListener(m_LevelStartListener);
    m_LevelStartListener = 0;
}

void RunnerDemoBalancer::ResetStart() { m_Time = m_StartTime; }

void RunnerDemoBalancer::Reflect(FieldVisitor& v) {
    Balancer::Reflect(v);
    v.Field("m_StartTime", m_StartTime);
}

VELMAR_REGISTER_COMPONENT(RunnerDemoBalancer);

}  // namespace velmar
