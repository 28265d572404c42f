#pragma once
// The world turner's view of the character it carries: find it, lock its movement, move it.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

// The scene's character (its scene object), or null.
SceneObject* FindTurnCharacter(Scene& scene);
void SetTurnCharacterLocked(SceneObject& character, bool locked);
bool IsTurnCharacterLocked(const SceneObject& character);
void MoveTurnCharacter(SceneObject& character, Vec3 position);

}  // namespace velmar
