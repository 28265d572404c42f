/*
 * Turns pointer and submit events into listener calls. A click runs the scene-wired listeners and
 * then the code callbacks. Presses are tracked per pointer in m_HeldPointers, and every release,
 * including the forced one on disable, goes through Release.
 */
#include "platform/ui/button.hpp"

#include <algorithm>

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

bool Button::Click() {
    if (!IsInteractable()) return false;
    InvokeListeners(m_OnClick, GetSceneObject(), "m_OnClick");
    InvokeCallbacks(m_ClickCallbacks);
    return true;
}

void Button::AddClickListener(Component& owner, std::function<void()> call) {
    m_ClickCallbacks.push_back({Ref<Component>(&owner), std::move(call)});
}

void Button::RemoveClickListeners(const Component& owner) {
    std::erase_if(m_ClickCallbacks, [&](const UiCallback& c) { return c.owner.Get() == &owner; });
}

void Button::OnPointerDown(const UiPointerEvent& e) {
    if (!IsInteractable()) return;
    // A repeated press from one pointer is ignored, so each AddPress is matched by one
    // RemovePress.
    if (std::find(m_HeldPointers.begin(), m_HeldPointers.end(), e.pointerId) != m_HeldPointers.end()) return;
    m_HeldPointers.push_back(e.pointerId);
    AddPress();
    if (m_HeldPointers.size() == 1) InvokeListeners(m_OnPointerDown, GetSceneObject(), "m_OnPointerDown");
}

void Button::OnPointerUp(const UiPointerEvent& e) { Release(e.pointerId, false); }

// Does not ask whether the button is interactable, so a press is always paired with its release.
// With pointers 1 and 2 held, releasing 1 calls no listener; releasing 2 does. An unknown pointer
// is ignored.
void Button::Release(int64_t pointerId, bool quiet) {
    auto it = std::find(m_HeldPointers.begin(), m_HeldPointers.end(), pointerId);
    if (it == m_HeldPointers.end()) return;
    m_HeldPointers.erase(it);
    RemovePress();
    if (m_HeldPointers.empty()) InvokeListeners(m_OnPointerUp, GetSceneObject(), "m_OnPointerUp", {}, quiet);
}

void Button::OnPointerClick(const UiPointerEvent& /*e*/) { Click(); }

void Button::OnCreate() {
    ValidateListeners(m_OnClick, GetSceneObject(), "Button", "m_OnClick");
    ValidateListeners(m_OnPointerDown, GetSceneObject(), "Button", "m_OnPointerDown");
    ValidateListeners(m_OnPointerUp, GetSceneObject(), "Button", "m_OnPointerUp");
}

void Button::OnDisable() {
    // Hidden while held (a panel closing under a finger): release now rather than never.
    while (!m_HeldPointers.empty()) Release(m_HeldPointers.back(), true);
    Selectable::OnDisable();
}

void Button::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("m_OnClick", m_OnClick);
    v.Field("m_OnPointerDown", m_OnPointerDown);
    v.Field("m_OnPointerUp", m_OnPointerUp);
}

VELMAR_REGISTER_COMPONENT(Button);

}  // namespace velmar
