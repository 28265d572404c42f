/*
 * Compares a control's interactable state with the mark's own active flag on each late frame and
 * switches the mark when they disagree.
 */
#include "game/locked_mark.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/selectable.hpp"

namespace velmar {

void LockedMark::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("mark", mark);
}

void LockedMark::OnLink() { m_Control = GetSceneObject().GetComponent<Selectable>(); }

void LockedMark::OnLateFrame() {
    SceneObject* shown = mark.Get();
    const Selectable* control = m_Control.Get();
    // Without a mark or a control, nothing is switched.
    if (!shown || !control) return;
    const bool locked = !control->IsInteractable();
    if (shown->IsActiveSelf() != locked) shown->SetActive(locked);
}

VELMAR_REGISTER_COMPONENT(LockedMark);

}  // namespace velmar
