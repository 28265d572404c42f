#pragma once
// Game-flow components name their texts and buttons as scene objects; these write to the UI element on
// such an object. Missing objects and objects without the element are skipped.
#include <string_view>

#include "platform/scene.hpp"

namespace velmar {

void SetObjectText(SceneObject* object, std::string_view text);
void SetButtonInteractable(SceneObject* object, bool interactable);

}  // namespace velmar
