/*
 * Looks up a direction input by name at creation and puts a constant override on it at the first
 * step. When the lookup gives nothing, the first step does nothing.
 */
#include "input/auto_runner_input_override.hpp"

#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void AutoRunnerInputOverride::OnCreate() {
    PlayerInput* input = m_PlayerInput.Get();
    if (!input) {
        Log::Error("AutoRunnerInputOverride on \"" + GetSceneObject().GetName() +
                   "\": m_PlayerInput is not set; the hero does not run by himself");
        return;
    }
    m_Input = input->GetDirectionInput(m_InputOverrideName);
}

void AutoRunnerInputOverride::OnFirstStep() {
    // No code here ends the override. A direction of (3, 4) is read as (0.6, 0.8).
    if (DirectionInput* d = m_Input.Get()) d->SetOverride(true, m_Direction);
}

void AutoRunnerInputOverride::Reflect(FieldVisitor& v) {
    v.Field("m_PlayerInput", m_PlayerInput);
    v.Field("m_InputOverrideName", m_InputOverrideName);
    v.Field("m_Direction", m_Direction);
}

VELMAR_REGISTER_COMPONENT(AutoRunnerInputOverride);

}  // namespace velmar
