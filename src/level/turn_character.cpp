#include "level/turn_character.hpp"

#include <vector>

#include "platform/component.hpp"

namespace velmar {

namespace {
// Marks a character whose movement the turner locked, until the character controller carries the lock.
class TurnLock : public Component {
public:
    bool locked = false;
};
}  // namespace

SceneObject* FindTurnCharacter(Scene& scene) {
    const std::vector<SceneObject*> heroes = scene.FindObjectsWithTag("Player");
    return heroes.empty() ? nullptr : heroes.front();
}

void SetTurnCharacterLocked(SceneObject& character, bool locked) {
    TurnLock* lock = character.GetComponent<TurnLock>();
    if (!lock) lock = character.AddComponent<TurnLock>();
    lock->locked = locked;
}

bool IsTurnCharacterLocked(const SceneObject& character) {
    const TurnLock* lock = character.GetComponent<TurnLock>();
    return lock && lock->locked;
}

void MoveTurnCharacter(SceneObject& character, Vec3 position) { character.SetPosition(position); }

}  // namespace velmar
