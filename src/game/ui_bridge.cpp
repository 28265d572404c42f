/*
 * Writes a text or an interactable state to a scene object's UI element.
 */
#include "game/ui_bridge.hpp"

#include <string>

#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {

void SetObjectText(SceneObject* object, std::string_view text) {
    if (!object) return;
    // The label may sit on a child, whereas a Selectable must be on the object itself.
    if (UiText* label = object->GetComponentInChildren<UiText>(true)) label->SetText(std::string(text));
}

void SetButtonInteractable(SceneObject* object, bool interactable) {
    if (!object) return;
    if (Selectable* control = object->GetComponent<Selectable>()) control->SetInteractable(interactable);
}

}  // namespace velmar
