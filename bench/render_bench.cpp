// Frame time of the renderer at 1280x720 on whatever GL the offscreen window gets (Mesa llvmpipe here).
// llvmpipe's speed follows its thread count: run once as is and once with LP_NUM_THREADS=2. The CPU column
// of the frame benchmarks is the whole process (main thread plus rasteriser threads): on a machine with
// only that many cores the frame cannot take less than CPU / cores.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/engine.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/render_course.hpp"
#include "platform/render/render_service.hpp"
#include "platform/window/window.hpp"

namespace velmar {
namespace {

Window* OffscreenWindow() {
    static std::unique_ptr<Window> window = [] {
        WindowOptions o;
        o.offscreen = true;
        o.width = 1280;
        o.height = 720;
        return Window::Create(o);
    }();
    return window.get();
}

void RunFrames(benchmark::State& state, const std::function<void(Scene&)>& build) {
    Window* window = OffscreenWindow();
    if (!window) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    auto& gl = dynamic_cast<GlRenderer&>(window->GetRenderer());
    Engine engine;
    RenderService& service = engine.AddService(std::make_unique<RenderService>(gl, engine.Art()));
    build(engine.GetActiveScene());
    engine.RunFrame(1.0 / 60.0);  // uploads textures and meshes before timing
    gl.Finish();
    for (auto _ : state) {
        engine.RunFrame(1.0 / 60.0);
        gl.Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = service.LastStats().meshInstances;
    state.counters["draw_calls"] = service.LastStats().drawCalls;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(gl.DeviceName() + (threads ? std::string(", LP_NUM_THREADS=") + threads : std::string()));
}

void BM_RenderFrameBoxes(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    RunFrames(state, [&](Scene& scene) {
        BuildBoxField(scene, boxes);
        SceneObject* hero = scene.CreateObject("HeroSprite");
        hero->SetPosition({0, 0, -1});
        AddConfigured<SpriteRenderer>(hero, [](SpriteRenderer& s) { s.m_Sheet = "Hero"; });
        AddConfigured<Animator>(hero, [](Animator& a) { a.m_Controller = "Hero"; });
    });
}
BENCHMARK(BM_RenderFrameBoxes)
    ->Name("RenderFrame/Boxes")
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_RenderFrameCourse(benchmark::State& state) {
    RunFrames(state, [](Scene& scene) { BuildRenderCourse(scene, 1); });
}
BENCHMARK(BM_RenderFrameCourse)
    ->Name("RenderFrame/Course")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same course seen by a camera that frames a play plane, as the level camera does: the world's backdrop
// fills the open sky and geometry behind the plane recedes (the cost of both against RenderFrame/Course).
void BM_RenderFrameCourseFramed(benchmark::State& state) {
    RunFrames(state, [](Scene& scene) {
        const RenderCourse course = BuildRenderCourse(scene, 1);
        course.camera->GetComponent<Camera>()->m_FocusDistance = 30.0f;
    });
}
BENCHMARK(BM_RenderFrameCourseFramed)
    ->Name("RenderFrame/CourseFramed")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The CPU side alone: walking the scene into a draw list.
void BM_CollectBoxes(benchmark::State& state) {
    NullRenderer null;
    Engine engine;
    RenderService service(null, engine.Art());
    BuildBoxField(engine.GetActiveScene(), static_cast<int>(state.range(0)));
    DrawList list;
    service.Collect(engine.GetActiveScene(), list);  // the level textures are made before timing
    for (auto _ : state) {
        service.Collect(engine.GetActiveScene(), list);
        benchmark::DoNotOptimize(list.meshes.data());
    }
}
BENCHMARK(BM_CollectBoxes)->Name("RenderCollect/Boxes")->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {
void BM_RenderFrameEmpty(benchmark::State& state) {
    RunFrames(state, [](Scene& scene) {
        SceneObject* cam = scene.CreateObject("MainCamera");
        AddConfigured<Camera>(cam, [](Camera&) {});
    });
}
BENCHMARK(BM_RenderFrameEmpty)
    ->Name("RenderFrame/Empty")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
}  // namespace
}  // namespace velmar
BENCHMARK_MAIN();
