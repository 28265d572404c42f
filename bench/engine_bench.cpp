// Engine core costs: loading a large scene file, empty fixed steps of a populated scene, spawning copies.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

class BenchTicker : public Component {
public:
    float m_Speed = 1.0f;
    int ticks = 0;
    void Reflect(FieldVisitor& v) override { v.Field("m_Speed", m_Speed); }
    void OnFixedStep() override { ++ticks; }
};
VELMAR_REGISTER_COMPONENT(BenchTicker);

// A component with no step hook: the loop must not pay for it.
class BenchIdle : public Component {
public:
    float m_Value = 0.0f;
    void Reflect(FieldVisitor& v) override { v.Field("m_Value", m_Value); }
};
// BigScene writes this class into the scene file by name, so renaming it means changing the type
// string there as well.
VELMAR_REGISTER_COMPONENT(BenchIdle);

// Returns JSON holding the given number of objects with the World root counted in, hence the loop
// bound of one less: BigScene(3) yields World, o0 and o1. Zero or a negative count still yields
// the root.
std::string BigScene(int objects) {
    std::ostringstream s;
    s << R"({"name": "big", "objects": [{"id": "World", "name": "World"})";
    for (int i = 0; i < objects - 1; ++i) {
        // The leading comma is valid even for i = 0, because the World entry already stands first
        // in the array.
        s << R"(, {"id": "o)" << i << R"(", "name": "Box", "parent": "World", "position": [)" << i << R"(, 0, 0],)"
          << R"( "scale": [1, 2, 4], "components": [{"type": "BenchIdle", "m_Value": )" << i << "}]}";
    }
    s << "]}";
    return s.str();
}

void SceneLoad5000(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const std::string path = "/tmp/velmar_bench_big.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the engine reads the file.
    std::ofstream(path) << BigScene(5000);
    Engine engine;
    engine.SetBuildList({{"big", path}});
    UseSceneFiles(engine);
    for (auto _ : state) {
        if (!engine.LoadScene(0)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(engine.GetActiveScene().ObjectCount());
    }
}
BENCHMARK(SceneLoad5000)->Unit(benchmark::kMillisecond);

// The argument says how many of the 1,000 objects get a BenchTicker; the others get a BenchIdle,
// so the object count is the same in both runs.
void EmptyFixedSteps(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    const int active = static_cast<int>(state.range(0));
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o = scene.CreateObject("o");
        if (i < active) {
            o->AddComponent<BenchTicker>();
        } else {
            o->AddComponent<BenchIdle>();
        }
    }
    // One untimed step, so that work done only on the first step stays out of the measurement.
    engine.RunFixedStep();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) engine.RunFixedStep();
    }
    // Each iteration runs 1,000 steps, so the reported item rate is fixed steps per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
// 1,000 components, per 1,000 steps: none with a step hook, and all stepping.
BENCHMARK(EmptyFixedSteps)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

void InstantiateTemplate(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    SceneObject* tmpl = scene.CreateObject("tmpl", nullptr, true);
    for (int i = 0; i < 10; ++i) scene.CreateObject("child", tmpl)->AddComponent<BenchIdle>();
    for (auto _ : state) {
        SceneObject* copy = scene.Instantiate(*tmpl);
        // Destroyed inside the loop so that copies do not pile up in the scene; the timing
        // therefore includes this call.
        copy->Destroy();
    }
}
BENCHMARK(InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
