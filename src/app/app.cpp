#include "app/app.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "character/hero_report.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/run_report.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui/debug_gui.hpp"
#include "platform/ui/ui_system.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar {
namespace {

// Scene 0 menu, 1 results, 2..25 levels 1..24.
std::vector<BuildEntry> GameBuildList(const std::string& contentDir) {
    std::vector<BuildEntry> list;
    list.push_back({"menu", contentDir + "/scenes/menu.json"});
    list.push_back({"results", contentDir + "/scenes/results.json"});
    for (int i = 1; i <= 24; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "level%02d", i);
        list.push_back({name, contentDir + "/scenes/" + name + ".json"});
    }
    return list;
}

}  // namespace

int RunApp(const AppOptions& options) {
    Log::SetEchoToStderr(true);
    Engine engine;
    if (!engine.GetClock().SetFixedStep(options.fixedStep)) {
        Log::Error("--fixed-step must be a positive number of seconds, got " + std::to_string(options.fixedStep));
        return 2;
    }
    engine.GetRandom().Seed(options.seed);
    engine.SetBuildList(GameBuildList(VELMAR_CONTENT_DIR));
    UseSceneFiles(engine);
    engine.AddService<RunReporter>(std::make_unique<HeroRunReporter>());
    // Before the first scene, so its canvases and debug overlays find their services.
    UseUi(engine);
    UseDebugGui(engine, /*useImGui=*/false);

    bool loaded = false;
    if (!options.sceneFile.empty()) {
        loaded = engine.LoadSceneFile(options.sceneFile);
    } else if (options.level > 0) {
        loaded = engine.LoadScene(options.level + 1);
    } else {
        loaded = engine.LoadScene(0);
    }
    if (!loaded) return 1;

    if (!options.headless) {
        Log::Info("No window backend is built yet; running headless");
    }
    // Headless runs use a virtual clock: the same steps and frames on every machine.
    const double frameDelta = 1.0 / options.virtualFrameRate;
    uint64_t stepLimit = options.steps > 0 ? static_cast<uint64_t>(options.steps) : 0;
    if (options.seconds > 0.0) {
        stepLimit = static_cast<uint64_t>(std::llround(options.seconds / engine.GetClock().GetFixedStep()));
    }
    if (stepLimit == 0) stepLimit = static_cast<uint64_t>(std::llround(60.0 / engine.GetClock().GetFixedStep()));
    const RunReporter* reporter = engine.GetService<RunReporter>();
    while (engine.GetClock().GetStepCount() < stepLimit) {
        engine.RunFrame(frameDelta);
        if (reporter && reporter->RunIsOver()) break;
    }
    engine.SendApplicationQuit();
    if (!options.reportFile.empty() && !WriteRunReport(options.reportFile, CollectRunReport(engine))) return 1;
    return 0;
}

}  // namespace velmar
