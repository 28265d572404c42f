#pragma once
// Reloads the level when the hero stays squished (by a crusher, a closing platform) longer than a set time.
// The reload is asked for once and goes through the engine's deferred load, at the end of the step.
#include <cstdint>

#include "platform/component.hpp"

namespace velmar {

class CapsuleVolumeIntegrity;

class OnSquishRespawner : public Component {
public:
    // Reloads the active scene (no transition, no tip; the level clock is not touched).
    void Respawn();
    bool HasRequestedReload() const { return m_ReloadRequested; }

    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnFixedStep() override;

    Ref<CapsuleVolumeIntegrity> m_VolumePreserver;
    float m_SquishTime = 0.5f;
    float m_LastSquishTime = 0.0f;
    bool m_IsSquishing = false;

private:
    uint64_t m_SquishStartStep = 0;
    bool m_ReloadRequested = false;
};

}  // namespace velmar
