// The whole game, headless, as `velmar --headless --level N --input content/tracks/levelNN.track` runs it:
// a level load from the menu to its first step, and the replay of the level's recorded route per step: from
// the first step to the finish line, and with the run's set-up, the level load and the results scene.
// Absolute figures (no peer); compare before and after in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "game/flow_report.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/run_report.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr double kFrameDelta = 1.0 / 60.0;

std::string TrackFor(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/tracks/level%02d.track", VELMAR_CONTENT_DIR, level);
    return name;
}

AppOptions Options(int level, const std::filesystem::path& dataDir) {
    AppOptions o;
    o.level = level;
    o.headless = true;
    o.inputTrack = level > 0 ? TrackFor(level) : std::string();
    o.dataDir = dataDir.string();
    return o;
}

std::filesystem::path FreshDataDir() {
    // One folder per process: other checkouts may run benchmarks on the same machine at the same time.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmar_game_bench." + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

struct HeroCounts {
    uint64_t queries = 0;
};

// Runs the loaded level's route to its end, as the headless app does; returns the steps. `toFinish`: stop
// at the frame the finish line is crossed, before the results scene loads. The hero's query counter is
// added to `counts` frame by frame, while the level is loaded.
uint64_t Replay(Engine& engine, HeroCounts& counts, bool toFinish) {
    const RunReporter* reporter = engine.GetService<RunReporter>();
    const auto* flow = dynamic_cast<const FlowRunReporter*>(reporter);
    Ref<ControlledCapsuleCollider> hero = engine.GetActiveScene().FindComponent<ControlledCapsuleCollider>();
    if (ControlledCapsuleCollider* h = hero.Get()) h->GetQueries().ResetQueryCount();
    const uint64_t start = engine.GetClock().GetStepCount();
    int idle = 0;  // frames in a row without a step: the death panel, or the end of the route
    for (int frame = 0; frame < 200000 && idle < 600; ++frame) {
        const uint64_t before = engine.GetClock().GetStepCount();
        if (ControlledCapsuleCollider* h = hero.Get()) {
            counts.queries += h->GetQueries().GetQueryCount();
            h->GetQueries().ResetQueryCount();
        }
        engine.RunFrame(kFrameDelta, UINT64_MAX);
        if ((reporter && reporter->RunIsOver()) || engine.GetActiveScene().GetBuildIndex() == 1) break;
        if (toFinish && flow && flow->HasFinished()) break;
        idle = engine.GetClock().GetStepCount() == before ? idle + 1 : 0;
    }
    return engine.GetClock().GetStepCount() - start;
}

// Menu to the level's first step, in an engine that has run the menu (and earlier loads) already.
void GameLevelLoad(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const int level = static_cast<int>(state.range(0));
    {
        Engine engine;
        if (!PrepareRun(engine, Options(0, FreshDataDir()))) {
            state.SkipWithError("set-up failed");
            return;
        }
        for (auto _ : state) {
            state.PauseTiming();
            engine.LoadScene(0);
            engine.RunFrame(kFrameDelta, UINT64_MAX);
            const uint64_t steps = engine.GetClock().GetStepCount();
            state.ResumeTiming();
            engine.LoadScene(level + 1);
            while (engine.GetClock().GetStepCount() == steps) engine.RunFrame(kFrameDelta, UINT64_MAX);
        }
    }
    std::filesystem::remove_all(FreshDataDir());
}

void GameReplay(benchmark::State& state, bool timeSetUp, bool trace = false) {
    Log::SetEchoToStderr(false);
    const int level = static_cast<int>(state.range(0));
    uint64_t steps = 0;
    HeroCounts counts;
    for (auto _ : state) {
        if (!timeSetUp) state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        AppOptions options = Options(level, FreshDataDir());
        // --trace, written as the run goes (its file is committed when the run ends: not timed here).
        if (trace) {
            std::filesystem::create_directories(options.dataDir);
            options.traceFile = options.dataDir + "/trace.jsonl";
        }
        if (!PrepareRun(*engine, options)) {
            state.SkipWithError("set-up failed");
            return;
        }
        if (!timeSetUp) state.ResumeTiming();
        steps += Replay(*engine, counts, !timeSetUp);
        if (!timeSetUp) state.PauseTiming();
        engine.reset();
        if (!timeSetUp) state.ResumeTiming();
    }
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["queries_per_step"] = static_cast<double>(counts.queries) / static_cast<double>(steps);
    std::filesystem::remove_all(FreshDataDir());
}

void GameReplayAfterLoad(benchmark::State& state) { GameReplay(state, false); }
void GameReplayWithLoad(benchmark::State& state) { GameReplay(state, true); }
void GameReplayTraced(benchmark::State& state) { GameReplay(state, false, true); }

BENCHMARK(GameLevelLoad)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GameReplayAfterLoad)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GameReplayWithLoad)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GameReplayTraced)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
