#include "game/flow_report.hpp"

#include "game/finish_level.hpp"
#include "game/hero_parts.hpp"
#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"

namespace velmar {

void FlowRunReporter::Observe(Engine& engine) {
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) {
        m_LevelTime = timer->time;
        m_HasLevelTime = true;
    }
    Scene& scene = engine.GetActiveScene();
    for (FinishLevel* finish : scene.FindComponents<FinishLevel>(true)) {
        if (finish->HasFinished()) m_Finished = true;
    }
    // Dead from the kill (input and controller off) or the fall (the panel) until the continue or a reload.
    bool dead = false;
    if (RespawnPlayer* respawn = RespawnPlayer::respawn.Get(); respawn && &respawn->GetScene() == &scene) {
        const SceneObject* hero = respawn->Player.Get();
        dead = respawn->IsContinuePanelShown() || (hero && !IsHeroControlEnabled(*hero));
    }
    if (dead && !m_Dead) ++m_Deaths;
    m_Dead = dead;
}

void FlowRunReporter::OnNotify(Engine& engine) {
    m_Hero.OnNotify(engine);
    Observe(engine);
    // The results scene's first-step hooks ran at the start of this step.
    if (m_AtResults) m_ResultsStored = true;
}

void FlowRunReporter::OnFrameEnd(Engine& engine) {
    Observe(engine);
    if (m_ResultsStored) m_Over = true;
}

void FlowRunReporter::OnSceneLoaded(Engine& engine, Scene& scene) {
    m_Hero.OnSceneLoaded(engine, scene);
    m_Dead = false;
    m_AtResults = m_Finished && scene.GetBuildIndex() == kResultsScene;
}

void FlowRunReporter::Fill(RunReport& report) const {
    m_Hero.Fill(report);
    if (m_HasLevelTime) report.levelTime = m_LevelTime;
    report.finished = m_Finished;
    report.dead = m_Dead;
    report.deaths = m_Deaths;
}

}  // namespace velmar
