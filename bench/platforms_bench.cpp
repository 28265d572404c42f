// Whole fixed steps of a level of 1,000 static boxes with 20 moving platforms: the hero riding one of them,
// or standing on the ground while all 20 move further along the level. The context check must see only what
// moves near the hero: riding, the carried hero rebuilds its context about once a step; standing, almost
// never, however much moves elsewhere. Absolute figures (no peer); the counters say what the step did.
#include <benchmark/benchmark.h>

#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "collision/simple_moving_platform.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene.hpp"
#include "support/scripted_controller.hpp"

namespace velmar {
namespace {

constexpr int kFloorBoxes = 980;
constexpr int kPlatforms = 20;
constexpr float kPlatformSpacing = 12.0f;
constexpr float kPlatformHeight = 3.0f;
constexpr float kGravity = 25.0f;
constexpr float kDt = 0.02f;

void MovingPlatforms(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const bool riding = state.range(0) != 0;
    Engine engine;
    Scene& scene = engine.ResetToEmptyScene("platforms");
    for (int i = 0; i < kFloorBoxes; ++i) {
        SceneObject* o = scene.CreateObject("Floor");
        o->SetPosition({static_cast<float>(i - 100), -0.5f, 0.0f});
        ColliderDesc desc;
        desc.size = {1.0f, 1.0f, 4.0f};
        AddCollider(*o, desc);
    }
    // Platforms from x = 20 on, each sliding 3 units to and fro, well above the floor.
    for (int i = 0; i < kPlatforms; ++i) {
        SceneObject* p = scene.CreateObject("Platform");
        p->SetPosition({20.0f + kPlatformSpacing * static_cast<float>(i), kPlatformHeight, 0.0f});
        ColliderDesc desc;
        desc.size = {3.0f, 0.5f, 2.0f};
        desc.body = BodyType::Kinematic;
        AddCollider(*p, desc);
        auto* mover = p->AddComponent<SimpleMovingPlatform>();
        mover->m_Velocity = {1.5f + 0.1f * static_cast<float>(i), 0.0f, 0.0f};
        mover->m_TravelTime = 2.0f;
    }
    const Vec3 start =
        riding ? Vec3(20.0f, kPlatformHeight + 0.25f + 1.0f + 0.01f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
    SceneObject* heroObject = scene.CreateObject("Hero");
    heroObject->SetLayer(31);
    heroObject->SetPosition(start);
    auto* hero = heroObject->AddComponent<ControlledCapsuleCollider>();
    auto* solver = heroObject->AddComponent<CapsuleMovingColliderSolver>();
    hero->m_CapsuleMovingColliderSolver = solver;
    auto* controller = heroObject->AddComponent<test::ScriptedController>();
    controller->m_ControlledCollider = hero;
    controller->m_Script = [](int, Vec2 v) { return Vec2{0.0f, v.y - kGravity * kDt}; };
    for (int i = 0; i < 100; ++i) engine.RunFixedStep();  // land, and let the carry settle
    hero->GetQueries().ResetQueryCount();
    hero->ResetContextCounts();
    const Vec3 settled = heroObject->GetPosition();
    int64_t steps = 0;
    for (auto _ : state) {
        engine.RunFixedStep();
        ++steps;
    }
    const double n = static_cast<double>(steps);
    state.counters["rebuilds_per_step"] = static_cast<double>(hero->GetContextRebuilds()) / n;
    state.counters["queries_per_step"] = static_cast<double>(hero->GetQueries().GetQueryCount()) / n;
    state.counters["grounded"] = hero->IsGrounded() ? 1.0 : 0.0;
    // How far the hero went with its platform (0 standing on the ground).
    state.counters["carried"] = (heroObject->GetPosition() - settled).Length() > 0.01f ? 1.0 : 0.0;
}

BENCHMARK(MovingPlatforms)->ArgName("riding")->Arg(1)->Arg(0);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
