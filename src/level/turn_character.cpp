/*
 * Finds the character controller in a scene and places it at a given position.
 */
#include "level/turn_character.hpp"

#include "character/character_controller_base.hpp"

namespace velmar {

CharacterControllerBase* FindTurnCharacter(Scene& scene) {
    return scene.FindComponent<CharacterControllerBase>();
}

void MoveTurnCharacter(CharacterControllerBase& character, Vec3 position) {
    // Without a collider there is just the scene object to move.
    if (character.GetCollider()) {
        character.SetPosition(position);
    } else {
        character.GetSceneObject().SetPosition(position);
    }
}

}  // namespace velmar
