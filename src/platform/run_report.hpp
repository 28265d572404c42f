#pragma once
// The --report summary of a run. The engine knows the scene and the steps; game code that knows more
// (the hero, the level clock, deaths, the state hash) adds a RunReporter service that fills the rest.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine.hpp"

namespace velmar {

struct HeroReport {
    std::array<float, 3> position{};
    std::array<float, 2> velocity{};
    bool grounded = false;
    std::string spriteState;
    std::string runningModule = "Default";
};

struct RunReport {
    int sceneIndex = -1;
    std::string sceneName;
    uint64_t steps = 0;
    std::optional<double> levelTime;
    std::optional<bool> finished;
    std::optional<bool> dead;
    std::optional<int> deaths;
    std::optional<HeroReport> hero;
    std::optional<uint64_t> hash;
};

class RunReporter : public EngineService {
public:
    virtual void Fill(RunReport& report) const = 0;
    // True once the run has reached its natural end (the results scene has stored a finish).
    virtual bool RunIsOver() const { return false; }
    // True between a finish and that end: a replay whose track ends here runs on until the results are
    // stored.
    virtual bool IsFinishing() const { return false; }
};

// Scene and steps from the engine, the rest from every RunReporter added to it.
RunReport CollectRunReport(Engine& engine);
// Returns false, with an error line, when the file cannot be written.
bool WriteRunReport(const std::string& path, const RunReport& report);

}  // namespace velmar
