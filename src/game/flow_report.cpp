#include "game/flow_report.hpp"

#include "character/character_controller_base.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"
#include "input/player_input.hpp"

namespace velmar {

void FlowRunReporter::Observe(Engine& engine) {
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) {
        m_LevelTime = timer->time;
        m_HasLevelTime = true;
    }
    for (const Ref<FinishLevel>& ref : m_Finishes) {
        if (const FinishLevel* finish = ref.Get(); finish && finish->HasFinished()) m_Finished = true;
    }
    // Dead from the kill (input and controller off) or the fall (the panel) until the continue or a reload.
    bool dead = false;
    Scene& scene = engine.GetActiveScene();
    if (RespawnPlayer* respawn = RespawnPlayer::respawn.Get(); respawn && &respawn->GetScene() == &scene) {
        SceneObject* hero = respawn->Player.Get();
        if (hero != m_HeroObject.Get()) {
            m_HeroObject = hero;
            m_HeroInput = hero ? hero->GetComponent<PlayerInput>() : nullptr;
            m_HeroController = hero ? hero->GetComponent<CharacterControllerBase>() : nullptr;
        }
        const PlayerInput* input = m_HeroInput.Get();
        const CharacterControllerBase* controller = m_HeroController.Get();
        const bool controlled = (!input || input->IsEnabled()) && (!controller || controller->IsEnabled());
        dead = respawn->IsContinuePanelShown() || (hero && !controlled);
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
    // Looked up once: a level's finish lines are part of its scene file.
    m_Finishes.clear();
    for (FinishLevel* finish : scene.FindComponents<FinishLevel>(true)) m_Finishes.emplace_back(finish);
    m_HeroObject.Reset();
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
