#pragma once
// The world turner's view of the character it carries: find it, lock its movement, move it.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

class CharacterControllerBase;

// The first character controller of the scene, or null.
CharacterControllerBase* FindTurnCharacter(Scene& scene);
// Places the character without a sweep (its collider and context follow).
void MoveTurnCharacter(CharacterControllerBase& character, Vec3 position);

}  // namespace velmar
