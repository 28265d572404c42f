#pragma once
// The game flow's part of the --report summary: the level clock, whether the level was finished, whether
// the hero is dead at the end and how many times it died. It owns the hero's reporter and forwards to it,
// since the engine keeps one run reporter. The run is over once the results scene has loaded after a finish.
#include <memory>
#include <string>
#include <vector>

#include "character/hero_report.hpp"
#include "platform/file_io.hpp"
#include "platform/handle.hpp"
#include "platform/run_report.hpp"

namespace velmar {

class CharacterControllerBase;
class FinishLevel;
class PlayerInput;
class SceneObject;

class FlowRunReporter : public RunReporter {
public:
    void Fill(RunReport& report) const override;
    bool RunIsOver() const override { return m_Over; }
    bool IsFinishing() const override { return m_Finished && !m_Over; }
    void OnNotify(Engine& engine) override;
    void OnFrameEnd(Engine& engine) override;
    void OnSceneLoaded(Engine& engine, Scene& scene) override;

    int GetDeaths() const { return m_Deaths; }
    bool IsDead() const { return m_Dead; }
    bool HasFinished() const { return m_Finished; }
    const HeroRunReporter& GetHeroReporter() const { return m_Hero; }
    HeroRunReporter& GetHeroReporter() { return m_Hero; }

    // --trace: one JSON line per fixed step, written to `file` as the run goes (see the README for the
    // fields). The file replaces its target only when FinishTrace succeeds.
    void TraceTo(std::unique_ptr<StreamingFileReplacer> file) { m_Trace = std::move(file); }
    bool FinishTrace(std::string& error);
    // One step's line (without its newline) into `line`, whose room is kept from step to step.
    void FormatTraceLine(const Engine& engine, std::string& line);

private:
    void Observe(Engine& engine);

    HeroRunReporter m_Hero;
    // Found when a scene loads (and when the respawn's hero changes), not every step.
    std::vector<Ref<FinishLevel>> m_Finishes;
    Ref<SceneObject> m_HeroObject;
    Ref<PlayerInput> m_HeroInput;
    Ref<CharacterControllerBase> m_HeroController;
    bool m_Dead = false;
    int m_Deaths = 0;
    bool m_Finished = false;
    bool m_AtResults = false;
    bool m_ResultsStored = false;
    bool m_Over = false;
    float m_LevelTime = 0.0f;
    bool m_HasLevelTime = false;
    std::unique_ptr<StreamingFileReplacer> m_Trace;
    std::string m_TraceLine;
    HeroStepState m_TraceHero;
};

}  // namespace velmar
