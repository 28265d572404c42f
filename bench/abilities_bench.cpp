// The ability framework's cost per character step: the same walk with a module manager holding 20 idle
// modules (none applies, each gets its inactive update) against the walk without a manager.
#include <benchmark/benchmark.h>

#include <memory>

#include "abilities/ability_module.hpp"
#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr int kIdleModules = 20;

// Never applies; its inactive update counts down a cooldown, as real modules do.
class IdleModule : public AbilityModule {
public:
    bool IsApplicable() override { return m_Cooldown < 0.0f; }
    void InactiveUpdateModule() override { m_Cooldown += 0.02f; }
    float m_Cooldown = 0.0f;
};
VELMAR_REGISTER_COMPONENT(IdleModule);

// Walks back and forth on the floor under gravity.
class BenchWalker : public CharacterControllerBase {
public:
    void DefaultUpdateMovement() override {
        ControlledCollider* collider = GetCollider();
        Vec2 v = collider->GetVelocity();
        if (++m_Steps % 100 == 0) m_Direction = -m_Direction;
        v.x = 4.0f * m_Direction;
        v.y = collider->IsGrounded() ? -1.0f : v.y - 50.0f * 0.02f;
        collider->UpdateWithVelocity(v);
    }
    int m_Steps = 0;
    float m_Direction = 1.0f;
};
VELMAR_REGISTER_COMPONENT(BenchWalker);

struct World {
    Engine engine;
    BenchWalker* character = nullptr;
    CapsuleMovingColliderSolver* solver = nullptr;
    AbilityModuleManager* manager = nullptr;

    explicit World(int modules) {
        Log::SetEchoToStderr(false);
        Scene& scene = engine.GetActiveScene();
        for (int i = 0; i < 100; ++i) {
            SceneObject* box = scene.CreateObject("Floor");
            box->SetPosition(Vec3(static_cast<float>(i) * 2.0f - 100.0f, -0.5f, 0.0f));
            ColliderDesc desc;
            desc.size = Vec3(2.0f, 1.0f, 2.0f);
            AddCollider(*box, desc);
        }
        std::vector<AbilityModule*> templates;
        for (int i = 0; i < modules; ++i) {
            SceneObject* t = scene.CreateObject("IdleTemplate", nullptr, false);
            auto* m = t->AddComponent<IdleModule>();
            m->m_Priority = i;
            m->m_ModuleName = "Idle" + std::to_string(i);
            templates.push_back(m);
        }
        SceneObject* hero = scene.CreateObject("Hero", nullptr, false);
        hero->SetPosition(Vec3(0.0f, 1.0f, 0.0f));
        auto* collider = hero->AddComponent<ControlledCapsuleCollider>();
        collider->ApplyLayerDefaults();
        auto* solver = hero->AddComponent<CapsuleMovingColliderSolver>();
        solver->m_ControlledCollider = collider;
        collider->m_CapsuleMovingColliderSolver = solver;
        this->solver = solver;
        AbilityModuleManager* manager = nullptr;
        if (modules >= 0) {
            manager = hero->AddComponent<AbilityModuleManager>();
            for (AbilityModule* t : templates) manager->m_AbilitySlots.push_back({t, false});
        }
        auto* walker = hero->AddComponent<BenchWalker>();
        walker->m_ControlledCollider = collider;
        if (manager) walker->m_AbilityManager = manager;
        character = walker;
        this->manager = manager;
        hero->SetActive(true);
        for (int i = 0; i < 10; ++i) engine.RunFixedStep();
    }
};

// A whole fixed step of the engine (movers, solver, character, physics simulation and reports).
void RunSteps(benchmark::State& state, int modules) {
    World world(modules);
    for (auto _ : state) world.engine.RunFixedStep();
    state.SetItemsProcessed(state.iterations());
}

// The character's frame alone: context, controller, module selection, move, re-selection. The ground point
// each frame registers is dropped, as the solver's step would.
void RunFrames(benchmark::State& state, int modules) {
    World world(modules);
    for (auto _ : state) {
        world.character->RunCharacterFrame();
        world.solver->ClearColPoints();
    }
    state.SetItemsProcessed(state.iterations());
}

// The manager's own per-step work (selection, inactive updates, after-move re-selection), without the move.
void RunSelection(benchmark::State& state, int modules) {
    World world(modules);
    AbilityModuleManager& manager = *world.manager;
    for (auto _ : state) {
        manager.UpdateBestApplicableModule();
        manager.UpdateInactiveModules();
        manager.PostFixedUpdateModuleSelection();
    }
    state.SetItemsProcessed(state.iterations());
}

// A negative module count builds the character without a manager.
void BM_StepIdleModules_ours(benchmark::State& state) { RunSteps(state, kIdleModules); }
void BM_StepIdleModules_reference(benchmark::State& state) { RunSteps(state, -1); }
void BM_FrameIdleModules_ours(benchmark::State& state) { RunFrames(state, kIdleModules); }
void BM_FrameIdleModules_reference(benchmark::State& state) { RunFrames(state, -1); }
void BM_Selection_ours(benchmark::State& state) { RunSelection(state, kIdleModules); }
void BM_Selection_reference(benchmark::State& state) { RunSelection(state, 0); }

// "ours": with the manager and 20 idle modules; "reference": the same character without a manager.
BENCHMARK(BM_StepIdleModules_ours)->Name("CharacterStepWith20IdleModules/ours");
BENCHMARK(BM_StepIdleModules_reference)->Name("CharacterStepWith20IdleModules/reference");
BENCHMARK(BM_FrameIdleModules_ours)->Name("CharacterFrameWith20IdleModules/ours");
BENCHMARK(BM_FrameIdleModules_reference)->Name("CharacterFrameWith20IdleModules/reference");
// "ours": the manager's calls with 20 idle modules; "reference": the same calls on a manager with none.
BENCHMARK(BM_Selection_ours)->Name("ModuleSelectionWith20IdleModules/ours");
BENCHMARK(BM_Selection_reference)->Name("ModuleSelectionWith20IdleModules/reference");

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
