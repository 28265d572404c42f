// The whole game, headless, as `velmar --headless --level N --input content/tracks/levelNN.track` (or
// `--scene content/scenes/course_X.json --input ...`) runs it: a level load from the menu to its first step,
// and the replay of every recorded route per step: from the first step to the finish line (or the track's
// end), and with the run's set-up, the scene load and, after a finish, the results scene.
// Absolute figures (no peer); compare before and after in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "game/flow_report.hpp"
#include "platform/engine.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/run_report.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr double kFrameDelta = 1.0 / 60.0;
// As the app: a replay that reaches the finish as its track ends runs on this long for the results.
constexpr double kResultsWaitSeconds = 10.0;
// As the app: a paused game (the continue panel) runs no steps; the virtual clock still ends the run.
constexpr double kPausedSeconds = 30.0;

// A recorded route: a level started as --level starts it, or a course scene file.
struct Route {
    const char* name;
    int level;          // 0: a course
    const char* scene;  // the course's scene file in content/scenes
    const char* track;  // in content/tracks
};

// clang-format off
constexpr Route kRoutes[] = {
    {"level01", 1, nullptr, "level01.track"},
    {"level02", 2, nullptr, "level02.track"},
    {"level03", 3, nullptr, "level03.track"},
    {"level04", 4, nullptr, "level04.track"},
    {"level05", 5, nullptr, "level05.track"},
    {"level06", 6, nullptr, "level06.track"},
    {"level07", 7, nullptr, "level07.track"},
    {"level08", 8, nullptr, "level08.track"},
    {"level09", 9, nullptr, "level09.track"},
    {"level10", 10, nullptr, "level10.track"},
    {"level11", 11, nullptr, "level11.track"},
    {"level12", 12, nullptr, "level12.track"},
    {"level13", 13, nullptr, "level13.track"},
    {"level14", 14, nullptr, "level14.track"},
    {"level15", 15, nullptr, "level15.track"},
    {"level16", 16, nullptr, "level16.track"},
    {"level17", 17, nullptr, "level17.track"},
    {"level19", 19, nullptr, "level19.track"},
    {"level21", 21, nullptr, "level21.track"},
    {"level23", 23, nullptr, "level23.track"},
    {"course_autorun", 0, "course_autorun.json", "course_autorun.track"},
    {"course_demo", 0, "course_demo.json", "course_demo.track"},
    {"course_flow_finish", 0, "course_flow.json", "course_flow_finish.track"},
    {"course_flow_right", 0, "course_flow.json", "course_flow_right.track"},
    {"course_hover", 0, "course_hover.json", "course_hover.track"},
    {"course_moves", 0, "course_moves.json", "course_moves.track"},
    {"course_platforms_ride", 0, "course_platforms.json", "course_platforms_ride.track"},
    {"course_props", 0, "course_props.json", "course_props.track"},
    {"course_rides", 0, "course_rides.json", "course_rides.track"},
    {"course_walk", 0, "course_walk.json", "walk_and_jump.track"},
    {"course_walls", 0, "course_walls.json", "course_walls.track"},
};
// clang-format on

std::filesystem::path DataDir() {
    // One folder per process: other checkouts may run benchmarks on the same machine at the same time.
    return std::filesystem::temp_directory_path() / ("velmar_game_bench." + std::to_string(::getpid()));
}

AppOptions Options(const Route* route) {
    AppOptions o;
    o.headless = true;
    o.dataDir = DataDir().string();
    if (!route) return o;  // the menu
    o.level = route->level;
    if (route->scene) o.sceneFile = std::string(VELMAR_CONTENT_DIR) + "/scenes/" + route->scene;
    o.inputTrack = std::string(VELMAR_CONTENT_DIR) + "/tracks/" + route->track;
    return o;
}

struct HeroCounts {
    uint64_t queries = 0;
    uint64_t rebuilds = 0;
};

// Runs the loaded route as the headless app does: to the track's end, then on until the results are stored
// after a finish. `toFinish`: stop at the frame the finish line is crossed (or the track ends), before the
// results scene loads. The hero's counters are added to `counts` while the route's scene is loaded.
uint64_t Replay(Engine& engine, const RunSetup& run, HeroCounts& counts, bool toFinish) {
    const RunReporter* reporter = engine.GetService<RunReporter>();
    const auto* flow = dynamic_cast<const FlowRunReporter*>(reporter);
    Ref<ControlledCapsuleCollider> hero = engine.GetActiveScene().FindComponent<ControlledCapsuleCollider>();
    uint64_t queries0 = 0, rebuilds0 = 0;
    if (ControlledCapsuleCollider* h = hero.Get()) {
        queries0 = h->GetQueries().GetQueryCount();
        rebuilds0 = h->GetContextRebuilds();
    }
    auto count = [&] {
        if (ControlledCapsuleCollider* h = hero.Get()) {
            counts.queries += h->GetQueries().GetQueryCount() - queries0;
            counts.rebuilds += h->GetContextRebuilds() - rebuilds0;
            queries0 = h->GetQueries().GetQueryCount();
            rebuilds0 = h->GetContextRebuilds();
        }
    };
    const double step = engine.GetClock().GetFixedStep();
    uint64_t stepLimit = static_cast<uint64_t>(std::max<int64_t>(run.scripted->Track().EndStep() - 1, 0));
    const uint64_t finishLimit = stepLimit + static_cast<uint64_t>(std::llround(kResultsWaitSeconds / step));
    const auto frameLimit = static_cast<uint64_t>(
        std::llround((static_cast<double>(finishLimit) * step + kPausedSeconds) / kFrameDelta));
    const uint64_t start = engine.GetClock().GetStepCount();
    for (uint64_t frame = 0; frame < frameLimit; ++frame) {
        if (engine.GetClock().GetStepCount() >= stepLimit) {
            if (toFinish || !reporter || !reporter->IsFinishing() || stepLimit >= finishLimit) break;
            stepLimit = finishLimit;
        }
        engine.RunFrame(kFrameDelta, stepLimit);
        count();
        if (reporter && reporter->RunIsOver()) break;
        if (toFinish && flow && flow->HasFinished()) break;
    }
    return engine.GetClock().GetStepCount() - start;
}

// Menu to the level's first step, in an engine that has run the menu (and earlier loads) already.
void GameLevelLoad(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const int level = static_cast<int>(state.range(0));
    {
        Engine engine;
        if (!PrepareRun(engine, Options(nullptr))) {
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
    std::filesystem::remove_all(DataDir());
}

void GameReplay(benchmark::State& state, const Route& route, bool timeSetUp, bool trace = false) {
    Log::SetEchoToStderr(false);
    uint64_t steps = 0;
    HeroCounts counts;
    for (auto _ : state) {
        if (!timeSetUp) state.PauseTiming();
        std::filesystem::remove_all(DataDir());
        auto engine = std::make_unique<Engine>();
        AppOptions options = Options(&route);
        // --trace, written as the run goes (its file is committed when the run ends: not timed here).
        if (trace) {
            std::filesystem::create_directories(options.dataDir);
            options.traceFile = options.dataDir + "/trace.jsonl";
        }
        const std::optional<RunSetup> run = PrepareRun(*engine, options);
        if (!run || !run->scripted) {
            state.SkipWithError("set-up failed");
            return;
        }
        if (!timeSetUp) state.ResumeTiming();
        steps += Replay(*engine, *run, counts, !timeSetUp);
        if (!timeSetUp) state.PauseTiming();
        engine.reset();
        if (!timeSetUp) state.ResumeTiming();
    }
    const auto n = static_cast<double>(steps);
    state.counters["steps"] = n / static_cast<double>(state.iterations());
    state.counters["per_step"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["queries_per_step"] = static_cast<double>(counts.queries) / n;
    state.counters["rebuilds_per_step"] = static_cast<double>(counts.rebuilds) / n;
    std::filesystem::remove_all(DataDir());
}

void RegisterRoutes() {
    for (const Route& route : kRoutes) {
        benchmark::RegisterBenchmark((std::string("GameReplayAfterLoad/") + route.name).c_str(),
                                     [&route](benchmark::State& s) { GameReplay(s, route, false); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const Route& route : kRoutes) {
        benchmark::RegisterBenchmark((std::string("GameReplayWithLoad/") + route.name).c_str(),
                                     [&route](benchmark::State& s) { GameReplay(s, route, true); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const Route& route : kRoutes) {
        if (route.level < 1 || route.level > 3) continue;
        benchmark::RegisterBenchmark((std::string("GameReplayTraced/") + route.name).c_str(),
                                     [&route](benchmark::State& s) { GameReplay(s, route, false, true); })
            ->Unit(benchmark::kMillisecond);
    }
}

BENCHMARK(GameLevelLoad)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar

int main(int argc, char** argv) {
    velmar::RegisterRoutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
