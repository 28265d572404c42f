#include "game/ui_bridge.hpp"

namespace velmar {

// The retained UI's text and button types are not available yet: the components keep what they show
// (GetShownText, IsContinueAvailable) and these become writes to the UI elements once they exist.
void SetObjectText(SceneObject* /*object*/, std::string_view /*text*/) {}
void SetButtonInteractable(SceneObject* /*object*/, bool /*interactable*/) {}

}  // namespace velmar
