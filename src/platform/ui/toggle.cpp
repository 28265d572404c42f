/*
 * Keeps an on/off state in step with its graphic and reports changes. Clicks and submits pass
 * through Click, which needs an interactable toggle, to SetIsOn. Held pointer ids pair each
 * AddPress with one RemovePress.
 */
#include "platform/ui/toggle.hpp"

#include <algorithm>

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (on == m_IsOn) return;
    SetIsOnWithoutNotify(on);
    InvokeListeners(m_OnValueChanged, GetSceneObject(), "m_OnValueChanged", on ? "true" : "false");
    // Loops over a copy, since a callback may add listeners; those are first called on the next
    // change.
    const std::vector<BoolCallback> calls = m_Callbacks;
    for (const BoolCallback& c : calls) {
        if (c.owner && c.call) c.call(on);
    }
}

bool Toggle::Click() {
    if (!IsInteractable()) return false;
    SetIsOn(!m_IsOn);
    return true;
}

void Toggle::AddValueChangedListener(Component& owner, std::function<void(bool)> call) {
    m_Callbacks.push_back({Ref<Component>(&owner), std::move(call)});
}

void Toggle::OnPointerDown(const UiPointerEvent& e) {
    if (!IsInteractable()) return;
    // A second down from the same pointer would add a press that its single up could not take
    // back.
    if (std::find(m_HeldPointers.begin(), m_HeldPointers.end(), e.pointerId) != m_HeldPointers.end()) return;
    m_HeldPointers.push_back(e.pointerId);
    AddPress();
}

void Toggle::OnPointerUp(const UiPointerEvent& e) {
    auto it = std::find(m_HeldPointers.begin(), m_HeldPointers.end(), e.pointerId);
    // Interactability is not asked here: a toggle disabled while held must still give its press
    // back.
    if (it == m_HeldPointers.end()) return;
    m_HeldPointers.erase(it);
    RemovePress();
}

void Toggle::OnPointerClick(const UiPointerEvent& /*e*/) { Click(); }

void Toggle::ShowGraphic() const {
    if (Component* g = m_Graphic.Get()) g->SetEnabled(m_IsOn);
}

void Toggle::OnCreate() {
    ValidateListeners(m_OnValueChanged, GetSceneObject(), "Toggle", "m_OnValueChanged");
    ShowGraphic();
}

void Toggle::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("m_IsOn", m_IsOn);
    v.Field("m_Graphic", m_Graphic);
    v.Field("m_OnValueChanged", m_OnValueChanged);
}

VELMAR_REGISTER_COMPONENT(Toggle);

}  // namespace velmar
