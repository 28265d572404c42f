#include "game/respawn_player.hpp"

#include <array>
#include <string>

#include "game/flow_text.hpp"
#include "game/hero_parts.hpp"
#include "game/level_timer.hpp"
#include "game/rewarded_ads.hpp"
#include "game/run_recorder.hpp"
#include "game/scene_loader.hpp"
#include "level/world_turner.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"

namespace velmar {

Ref<RespawnPlayer> RespawnPlayer::respawn;
Ref<SpawnerManager> SpawnerManager::spawnerManager;
VELMAR_CLASS_WIDE_FIELD(RespawnPlayer::respawn);
VELMAR_CLASS_WIDE_FIELD(SpawnerManager::spawnerManager);

namespace {
void StopLevelStopwatch() {
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->StopStopwatch();
}
}  // namespace

// ---- RespawnPlayer ----

void RespawnPlayer::Reflect(FieldVisitor& v) {
    v.Field("Player", Player);
    v.Field("continuePanel", continuePanel);
    v.Field("currentSpawnpoint", currentSpawnpoint);
    v.Field("currentTime", currentTime);
}

void RespawnPlayer::OnFirstStep() {
    respawn = this;
    // Without these a death pauses the game with no way back; say so once, at the level's start.
    const std::string& name = GetSceneObject().GetName();
    if (!Player) Log::Error("RespawnPlayer on \"" + name + "\": Player is not set");
    if (!continuePanel) Log::Error("RespawnPlayer on \"" + name + "\": continuePanel is not set");
    if (!currentSpawnpoint) Log::Error("RespawnPlayer on \"" + name + "\": currentSpawnpoint is not set");
}

void RespawnPlayer::OnDestroy() {
    if (respawn == this) respawn.Reset();
}

bool RespawnPlayer::IsContinuePanelShown() const {
    const SceneObject* panel = continuePanel.Get();
    return panel && panel->IsActiveSelf();
}

void RespawnPlayer::ShowContinuePanel() {
    if (SceneObject* panel = continuePanel.Get()) panel->SetActive(true);
    for (AdHelper* helper : GetScene().FindComponents<AdHelper>(true)) helper->OnContinuePanelShown();
}

void RespawnPlayer::PauseUnderPanel() {
    ShowContinuePanel();
    StopLevelStopwatch();
    GetEngine().GetClock().SetTimeScale(0.0f);
}

void RespawnPlayer::OnEntered(SceneObject& other) {
    if (!other.CompareTag("Player")) return;
    // Once a scene load is on its way the level is being left: no panel over the transition.
    if (SceneLoader::IsTransitionPending(GetEngine())) return;
    Log::Info("honn");
    PauseUnderPanel();
}

void RespawnPlayer::ContinueOnSpwanPoint() {
    Engine& engine = GetEngine();
    engine.GetClock().SetTimeScale(1.0f);
    if (WorldTurner* turner = WorldTurner::worldTurner.Get()) {
        // A death during a turn: end the turn where it is, so it does not go on over the restored angle.
        turner->AbortTurning();
        if (SpawnerManager* manager = SpawnerManager::spawnerManager.Get())
            turner->SetAxisAngle(manager->angle);
        const SceneObject* axis = turner->GetAxisTransform();
        const SceneObject* point = currentSpawnpoint.Get();
        Log::Info(QuatText(axis ? axis->GetRotation() : Quat::Identity()) + "     " +
                  Vec3Text(point ? point->GetPosition() : Vec3::Zero()));
    }
    if (SceneObject* panel = continuePanel.Get()) panel->SetActive(false);
    if (SceneObject* hero = Player.Get()) StopHero(*hero);
    // From here the run is no longer one from the start: its clock goes back to the checkpoint's.
    if (RunRecorder* recorder = RunRecorder::Find(engine)) recorder->MarkContinued();
    StartSequence(spa2());
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->SetClock(currentTime);
    TimeManager::start = true;
}

Sequence RespawnPlayer::spa2() {
    co_await WaitSeconds{0.05};
    const SceneObject* point = currentSpawnpoint.Get();
    const Vec3 at = point ? point->GetPosition() : Vec3::Zero();
    if (SceneObject* hero = Player.Get()) {
        if (point) SpawnHeroAt(*hero, at);
        PlayHeroRespawnEffect(*hero);
        // Only now, away from the hazard that killed it, may the hero collide again.
        SetHeroCapsuleEnabled(*hero, true);
        SetHeroControlEnabled(*hero, true);
    }
    Log::Info("Last debugggggggggg " + Vec3Text(at));
}

bool RespawnPlayer::PrepareRestart() {
    Engine& engine = GetEngine();
    // A second restart (or a restart after the finish) during the transition changes nothing.
    if (SceneLoader::IsTransitionPending(engine)) return false;
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) {
        timer->StopStopwatch();
        timer->SetClock(0.0f);
    }
    TimeManager::start = true;
    if (SceneObject* panel = continuePanel.Get()) panel->SetActive(false);
    return true;
}

void RespawnPlayer::RestartLevel() {
    if (!PrepareRestart()) return;
    Engine& engine = GetEngine();
    // Last: outside the loop a load replaces the scene (and this component) at once.
    SceneLoader::RequestSceneLoad(engine, engine.GetActiveScene().GetBuildIndex());
}

void RespawnPlayer::RestartLevelInstantly() {
    if (!PrepareRestart()) return;
    Engine& engine = GetEngine();
    // As the loader does before its load: a restart from the death pause or the pause menu runs again.
    engine.GetClock().SetTimeScale(1.0f);
    LoadSceneNow(engine, engine.GetActiveScene().GetBuildIndex());
}

// ---- SpawnerManager ----

void SpawnerManager::Reflect(FieldVisitor& v) { v.Field("angle", angle); }
void SpawnerManager::OnFirstStep() { spawnerManager = this; }
void SpawnerManager::OnDestroy() {
    if (spawnerManager == this) spawnerManager.Reset();
}

// ---- spawners ----

void spawners::Reflect(FieldVisitor& v) {
    v.Field("anglee", anglee);
    v.Field("currentTime", currentTime);
}

void spawners::OnEntered(SceneObject& other) {
    if (!other.CompareTag("Player")) return;
    StartSequence(MakeCurrentSpawner());
    // The split: the level clock as the hero reaches the checkpoint.
    if (RunRecorder* recorder = RunRecorder::Find(GetEngine())) recorder->ReachCheckpoint(GetSceneObject());
}

Sequence spawners::MakeCurrentSpawner() {
    co_await WaitSeconds{0.01};
    // A checkpoint inside a corner records the angle the turn ends at, not one from its middle.
    while (WorldTurner* turner = WorldTurner::worldTurner.Get()) {
        if (!turner->IsRotating()) break;
        co_await NextFixedStep{};
    }
    if (WorldTurner* turner = WorldTurner::worldTurner.Get()) {
        const float a = turner->GetAxisAngle();
        anglee = a;
        SpawnerManager* manager = SpawnerManager::spawnerManager.Get();
        if (manager) manager->angle = a;
        Log::Info(FloatText(manager ? manager->angle : a) + "   " + FloatText(turner->GetEndRotationY()) +
                  "    " + GetSceneObject().GetName());
    }
    RespawnPlayer* respawn = RespawnPlayer::respawn.Get();
    if (respawn) {
        if (SceneObject* point = respawn->currentSpawnpoint.Get())
            point->SetPosition(GetSceneObject().GetPosition());
    }
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) {
        currentTime = timer->time;
        if (respawn) respawn->currentTime = timer->time;
    }
}

// ---- DeathTrigger ----

bool DeathTrigger::IsStaticHazardName(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kStatic = {"Cutter", "Blade01D", "SawBlade", "Eff_Fire",
                                                                "Needle"};
    for (std::string_view s : kStatic) {
        if (name == s) return true;
    }
    return false;
}

void DeathTrigger::OnEntered(SceneObject& other) {
    if (!IsKillableHero(other)) return;
    // A hero moved with its collisions off (a scripted path) is out of play: killing it would freeze it
    // with no continue panel to leave by.
    if (!AreHeroCollisionsActive(other)) return;
    if (SceneLoader::IsTransitionPending(GetEngine())) return;
    SetHeroControlEnabled(other, false);
    PlayHeroDeathAnimation(other);
    SetHeroCapsuleEnabled(other, false);
    // The pause runs on the respawn component, which lives as long as the level, so a hazard that is
    // destroyed or switched off within the second cannot leave the hero frozen.
    if (RespawnPlayer* respawn = RespawnPlayer::respawn.Get()) {
        respawn->StartSequence(resetSceneEnum());
    } else {
        StartSequence(resetSceneEnum());
    }
    const std::string& name = GetSceneObject().GetName();
    Log::Info("Death triggered by: " + name);
    Log::Info(name);
    if (!IsStaticHazardName(name)) TriggerHazardAttack(GetSceneObject());
    StopLevelStopwatch();
}

Sequence DeathTrigger::resetSceneEnum() {
    // Runs on the respawn component (see OnEntered): reach it afresh after the wait.
    co_await WaitSeconds{1.0};
    RespawnPlayer* respawn = RespawnPlayer::respawn.Get();
    if (!respawn) co_return;
    respawn->ShowContinuePanel();
    StopLevelStopwatch();
    respawn->GetEngine().GetClock().SetTimeScale(0.0f);
}

void RespawnPlayer::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(RespawnPlayer);
VELMAR_REGISTER_METHOD(RespawnPlayer, ContinueOnSpwanPoint);
VELMAR_REGISTER_METHOD(RespawnPlayer, RestartLevel);
VELMAR_REGISTER_METHOD(RespawnPlayer, RestartLevelInstantly);
VELMAR_REGISTER_COMPONENT(SpawnerManager);
void spawners::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(spawners);
void DeathTrigger::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(DeathTrigger);

}  // namespace velmar
