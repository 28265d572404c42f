#include "input/touch_controls.hpp"

#include "input/auto_runner_input_override.hpp"
#include "input/ui_button_input_override.hpp"
#include "input/ui_direction_input_override.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

template <class T>
void CollectInChildren(SceneObject& o, std::vector<T*>& out) {
    for (T* c : o.GetComponents<T>()) out.push_back(c);
    for (SceneObject* child : o.GetChildren()) CollectInChildren(*child, out);
}

// Gives every input the group's overrides took back to the device.
void EndOverrides(SceneObject* group) {
    if (!group) return;
    std::vector<UIButtonInputOverride*> buttons;
    std::vector<UIDirectionInputOverride*> arrows;
    CollectInChildren(*group, buttons);
    CollectInChildren(*group, arrows);
    for (UIButtonInputOverride* b : buttons) b->EndOverride();
    for (UIDirectionInputOverride* a : arrows) a->EndOverride();
}

}  // namespace

void TouchControls::OnFirstStep() {
    const PlayerInput* input = m_PlayerInput.Get();
    if (GetScene().FindComponent<AutoRunnerInputOverride>()) {
        m_Controls = m_RunnerControls;
    } else if (input && !input->DoesInputExist("Jump")) {
        m_Controls = m_FlyControls;
    } else {
        m_Controls = m_PlayControls;
    }
    // Every set starts hidden in the data; the one this level uses is shown now if pointers are in use.
    for (const Ref<SceneObject>& set : {m_PlayControls, m_RunnerControls, m_FlyControls}) {
        if (SceneObject* o = set.Get()) o->SetActive(false);
    }
    m_Shown = false;
    Show(WantShown());
}

SceneObject* TouchControls::GetControls() const { return m_Controls.Get(); }

void TouchControls::OnFrame() {
    const bool want = WantShown();
    if (want != m_Shown) Show(want);
}

bool TouchControls::WantShown() const {
    // Only once a touch or a mouse press was seen: a desktop player who has used nothing yet, or only keys
    // and a pad, never sees them.
    const UiSystem* ui = UiSystem::Find(GetEngine());
    return ui && ui->GetLastInputKind() == UiInputKind::Pointer;
}

void TouchControls::Show(bool shown) {
    // Hiding releases any held control first (a finger still on an arrow), then frees the inputs.
    if (SceneObject* set = m_Controls.Get()) {
        set->SetActive(shown);
        if (!shown) EndOverrides(set);
    }
    m_Shown = shown;
}

void TouchControls::Reflect(FieldVisitor& v) {
    v.Field("m_PlayerInput", m_PlayerInput);
    v.Field("m_PlayControls", m_PlayControls);
    v.Field("m_RunnerControls", m_RunnerControls);
    v.Field("m_FlyControls", m_FlyControls);
}

VELMAR_REGISTER_COMPONENT(TouchControls);

}  // namespace velmar
