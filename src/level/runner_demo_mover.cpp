/*
 * Restarts the inherited Mover clock at m_StartTime on enabling and on each course start heard
 * while enabled.
 */
#include "level/runner_demo_mover.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void RunnerDemoMover::OnEnable() {
    m_Time = m_StartTime;
    // Replaces the position taken at creation. ResetStart leaves it alone and sets back only the
    // time.
    m_StartPosition = GetSceneObject().GetLocalPosition();
    m_LevelStartListener = LevelStartEvent::Shared().AddListener(*this, [this] { ResetStart(); });
}

void RunnerDemoMover::OnDisable() {
    LevelStartEvent::Shared().RemoveListener(m_LevelStartListener);
    m_LevelStartListener = 0;
}

void RunnerDemoMover::ResetStart() { m_Time = m_StartTime; }

void RunnerDemoMover::Reflect(FieldVisitor& v) {
    Mover::Reflect(v);
    v.Field("m_StartTime", m_StartTime);
}

VELMAR_REGISTER_COMPONENT(RunnerDemoMover);

}  // namespace velmar
