#pragma once
// Death, checkpoints and respawn. Hazards (DeathTrigger) kill the hero and pause the game under the
// continue panel after a second; the fall volume (RespawnPlayer) does so at once. Checkpoints (spawners)
// move the one respawn point and record the level clock and the world's turn angle. From the panel the
// player continues at the checkpoint (after a rewarded advert) or restarts the level.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class RespawnPlayer : public Component {
public:
    static Ref<RespawnPlayer> respawn;

    // Resumes play at the respawn point with the checkpoint's clock and world turn.
    void ContinueOnSpwanPoint();
    void RestartLevel();
    // The same restart without the transition screen: the level loads again at the end of this frame.
    void RestartLevelInstantly();
    // Shows the continue panel (and refreshes its continue button).
    void ShowContinuePanel();
    bool IsContinuePanelShown() const;
    // Pauses the game under the continue panel: the panel, the stopwatch stopped, the time scale 0.
    void PauseUnderPanel();
    // What the fall volume does when an object enters it.
    void OnEntered(SceneObject& other);
    void OnTriggerEnter(Collider& other) override;

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnDestroy() override;

    Ref<SceneObject> Player;
    Ref<SceneObject> continuePanel;
    Ref<SceneObject> currentSpawnpoint;
    // Level clock at the last checkpoint.
    float currentTime = 0.0f;

private:
    Sequence spa2();
    // What every restart does before the load: the stopwatch stopped at 0 and armed, the panel hidden.
    // False while a scene change is already on its way.
    bool PrepareRestart();
};

class SpawnerManager : public Component {
public:
    static Ref<SpawnerManager> spawnerManager;

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnDestroy() override;

    // The world's turn angle at the last checkpoint.
    float angle = 0.0f;
};

// A checkpoint.
class spawners : public Component {
public:
    Sequence MakeCurrentSpawner();
    void OnEntered(SceneObject& other);
    void OnTriggerEnter(Collider& other) override;

    void Reflect(FieldVisitor& v) override;

    float anglee = 0.0f;
    float currentTime = 0.0f;
};

// A hazard; its object's name says whether it is a static hazard or an enemy.
class DeathTrigger : public Component {
public:
    // The death pause: a second of play, then the continue panel.
    static Sequence resetSceneEnum();
    void OnEntered(SceneObject& other);
    void OnTriggerEnter(Collider& other) override;
    static bool IsStaticHazardName(std::string_view name);
};

}  // namespace velmar
