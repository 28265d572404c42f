#include "game/finish_level.hpp"

#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/run_recorder.hpp"
#include "game/scene_loader.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"

namespace velmar {

void FinishLevel::Reflect(FieldVisitor& v) { v.Field("nextSceneLoad", nextSceneLoad); }

void FinishLevel::OnFirstStep() { nextSceneLoad = GetScene().GetBuildIndex() + 1; }

void FinishLevel::OnEntered(SceneObject& other) {
    if (!other.CompareTag("Player")) return;
    // Only the first entry finishes; and a level already being left (a restart, the menu button) is not
    // finished on the way out.
    if (m_Finished) return;
    Engine& engine = GetEngine();
    if (SceneLoader::IsTransitionPending(engine)) return;
    m_Finished = true;
    if (AudioSource* sound = GetSceneObject().GetComponent<AudioSource>()) sound->Play();
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->StopStopwatch();
    if (RunRecorder* recorder = RunRecorder::Find(engine)) recorder->Finish(engine);
    TimeManager::start = true;
    StoreProgress();
    // Last: outside the loop a load replaces the scene (and this component) at once.
    SceneLoader::RequestSceneLoad(engine, kResultsScene);
}

void FinishLevel::StoreProgress() {
    PrefsStore* prefs = FindPrefs(GetEngine());
    if (!prefs) return;
    if (GetScene().GetBuildIndex() == kLastLevelScene) {
        prefs->SetInt("levelAt", kLastLevelScene + 1);
        prefs->SetInt("maxLevel", kLastLevelScene);
        return;
    }
    if (prefs->GetInt("levelAt") < nextSceneLoad) prefs->SetInt("levelAt", nextSceneLoad);
}

void FinishLevel::resetScene() {
    Engine& engine = GetEngine();
    // During a transition (after the finish, or a restart) the clock must stay as the next scene reads it.
    if (SceneLoader::IsTransitionPending(engine)) return;
    engine.GetClock().SetTimeScale(1.0f);
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) {
        timer->StopStopwatch();
        timer->ResetStopwatch();
    }
    // Re-armed, so the next level is timed from its start signal.
    TimeManager::start = true;
    SceneLoader::RequestSceneLoad(engine, kMenuScene);
}

void FinishLevel::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(FinishLevel);
VELMAR_REGISTER_METHOD(FinishLevel, resetScene);

}  // namespace velmar
