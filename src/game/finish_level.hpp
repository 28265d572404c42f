#pragma once
// The finish line: stops the stopwatch, unlocks the next level and goes to the results scene. Also the
// in-level menu button's way out (resetScene).
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

inline constexpr int kMenuScene = 0;
inline constexpr int kResultsScene = 1;
inline constexpr int kLastLevelScene = 25;

class FinishLevel : public Component {
public:
    // What a trigger enter does, given the entering collider's object.
    void OnEntered(SceneObject& other);
    void OnTriggerEnter(Collider& other) override;
    // Leaves the level for the main menu.
    void resetScene();
    bool HasFinished() const { return m_Finished; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;

    // Build index of the next level: the active scene's + 1, set when the component starts.
    int nextSceneLoad = 0;

private:
    void StoreProgress();

    bool m_Finished = false;
};

}  // namespace velmar
