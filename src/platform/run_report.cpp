/*
 * Gathers a run's summary, engine facts first and then whatever a registered RunReporter fills in,
 * and writes it as ordered JSON.
 */
#include "platform/run_report.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/file_io.hpp"
#include "platform/log.hpp"

namespace velmar {

RunReport CollectRunReport(Engine& engine) {
    RunReport r;
    Scene& scene = engine.GetActiveScene();
    r.sceneIndex = scene.GetBuildIndex();
    r.sceneName = scene.GetName();
    r.steps = engine.GetClock().GetStepCount();
    // Runs last, so a reporter may also overwrite the scene and step values.
    if (const RunReporter* reporter = engine.GetService<RunReporter>()) reporter->Fill(r);
    return r;
}

bool WriteRunReport(const std::string& path, const RunReport& r) {
    nlohmann::ordered_json j;
    j["scene"] = {{"index", r.sceneIndex}, {"name", r.sceneName}};
    j["steps"] = r.steps;
    // An unset optional leaves its key out, which keeps "not reported" distinct from false or 0.
    if (r.levelTime) j["level_time"] = *r.levelTime;
    if (r.finished) j["finished"] = *r.finished;
    if (r.dead) j["dead"] = *r.dead;
    if (r.deaths) j["deaths"] = *r.deaths;
    if (r.hero) {
        j["hero"] = {{"position", r.hero->position},
                     {"velocity", r.hero->velocity},
                     {"grounded", r.hero->grounded},
                     {"sprite_state", r.hero->spriteState},
                     {"running_module", r.hero->runningModule}};
    }
    if (r.hash) {
        char buf[17];
        // Written as text because JSON readers that use doubles lose integers above 2^53; 16 hex
        // digits plus the terminator fill the buffer.
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(*r.hash));
        j["hash"] = buf;
    }
    std::string error;
    if (!WriteFileReplacing(path, j.dump(1) + "\n", error)) {
        Log::Error("Cannot write the report file " + error);
        return false;
    }
    return true;
}

}  // namespace velmar
