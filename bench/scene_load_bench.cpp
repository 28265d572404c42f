// Loading a scene whose objects form one long parent chain, in file order and in reverse, against a flat
// scene of as many objects: a chain must load in time linear in its length, as the flat scene does
// (the cycle checks walked the whole chain above every object, which took 21 s for 100,000 objects).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

enum class Shape { Flat, Chain, ReverseChain };

std::string SceneText(int n, Shape shape) {
    std::string text = R"({"name": "bench", "objects": [)";
    for (int k = 0; k < n; ++k) {
        const int i = shape == Shape::ReverseChain ? n - 1 - k : k;
        if (k) text += ',';
        text += R"({"id": "o)" + std::to_string(i) + '"';
        if (shape != Shape::Flat && i > 0) text += R"(, "parent": "o)" + std::to_string(i - 1) + '"';
        text += '}';
    }
    return text + "]}";
}

void Load(benchmark::State& state, Shape shape) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = SceneText(n, shape);
    Engine engine;
    for (auto _ : state) {
        std::string error;
        auto scene = ReadSceneText(engine, text, "bench.json", 0, error);
        if (!scene) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetComplexityN(n);
}

void BM_LoadFlatScene(benchmark::State& state) { Load(state, Shape::Flat); }
void BM_LoadParentChain(benchmark::State& state) { Load(state, Shape::Chain); }
void BM_LoadParentChainReversed(benchmark::State& state) { Load(state, Shape::ReverseChain); }

BENCHMARK(BM_LoadFlatScene)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadParentChain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadParentChainReversed)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
