/*
 * Stores the object's local rotation on enabling and puts it back at the course-start event; the
 * listener is held from OnEnable to OnDisable.
 */
#include "level/runner_demo_rotator.hpp"

#include "level/mover_pose.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void RunnerDemoRotator::OnEnable() {
    // Read again at every enabling, so a reset returns to the latest one.
    m_StartRotation = GetSceneObject().GetLocalRotation();
    m_LevelStartListener = LevelStartEvent::Shared().AddListener(*this, [this] { ResetStart(); });
}

void RunnerDemoRotator::OnDisable() {
    LevelStartEvent::Shared().RemoveListener(m_LevelStartListener);
    m_LevelStartListener = 0;
}

void RunnerDemoRotator::ResetStart() { SetMoverLocalRotation(GetSceneObject(), m_StartRotation); }

VELMAR_REGISTER_COMPONENT(RunnerDemoRotator);

}  // namespace velmar
