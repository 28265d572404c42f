#include "game/squish_respawner.hpp"

#include "collision/capsule_volume_integrity.hpp"
#include "game/scene_loader.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {

void OnSquishRespawner::Reflect(FieldVisitor& v) {
    v.Field("m_VolumePreserver", m_VolumePreserver);
    v.Field("m_SquishTime", m_SquishTime);
    v.Field("m_LastSquishTime", m_LastSquishTime);
    v.Field("m_IsSquishing", m_IsSquishing);
}

void OnSquishRespawner::OnFixedStep() {
    const CapsuleVolumeIntegrity* preserver = m_VolumePreserver.Get();
    if (!preserver || !preserver->IsBeingSquished()) {
        m_IsSquishing = false;
        return;
    }
    const Clock& clock = GetEngine().GetClock();
    if (!m_IsSquishing) {
        m_LastSquishTime = static_cast<float>(clock.GetFixedTime());
        m_SquishStartStep = clock.GetStepCount();
    }
    m_IsSquishing = true;
    // Whole steps times the step length, so a squish of exactly m_SquishTime never reloads by rounding.
    const double squished =
        static_cast<double>(clock.GetStepCount() - m_SquishStartStep) * clock.GetFixedStep();
    if (squished > static_cast<double>(m_SquishTime)) Respawn();
}

void OnSquishRespawner::Respawn() {
    // The squish lasts many steps: ask once, and not while another load is on its way.
    if (m_ReloadRequested) return;
    Engine& engine = GetEngine();
    if (SceneLoader::IsTransitionPending(engine)) return;
    // Once, even when the load is refused (the engine logged why): no request per step of the squish.
    m_ReloadRequested = true;
    // The same scene by its build index (the scene file's own name need not be its build-list name); a scene
    // loaded from a file (a test course) reloads its file. Inside the step the engine defers the load to the
    // step's end.
    LoadSceneNow(engine, engine.GetActiveScene().GetBuildIndex());
}

VELMAR_REGISTER_COMPONENT(OnSquishRespawner);
VELMAR_REGISTER_METHOD(OnSquishRespawner, Respawn);

}  // namespace velmar
