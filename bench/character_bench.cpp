// The character's physics step on levels of 100, 1,000 and 10,000 static boxes: ours (sweep-and-slide plus
// the full collision context: ground, sides, wall rays) against Bullet's kinematic character controller doing
// the same walk. Both walk back and forth under gravity across the same floor, past the same walls and
// platforms. CharacterStepHero runs the hero's own controller (input push, braking, friction, gravity, jumps)
// on that walk instead of a scripted velocity, beside the same reference. HeroStep runs the full engine step
// of the hero with the six movement modules on it against the same hero without them.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "abilities/crouching_module.hpp"
#include "abilities/dash_module.hpp"
#include "abilities/double_jump_module.hpp"
#include "abilities/jetpack_module.hpp"
#include "abilities/sliding_module.hpp"
#include "abilities/sprint_module.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene.hpp"
#include "support/scripted_controller.hpp"

namespace velmar {
namespace {

constexpr float kDt = 0.02f;
constexpr float kGravity = 25.0f;
constexpr float kWalkSpeed = 6.0f;
constexpr int kWalkPeriod = 90;

struct BoxSpec {
    Vec3 centre;
    Vec3 size;
};

// A floor of unit boxes, walls every 8 units that the walk runs into, and platforms and clutter above it.
std::vector<BoxSpec> Level(int count) {
    std::vector<BoxSpec> boxes;
    const int floor = count / 2;
    for (int i = 0; i < floor; ++i)
        boxes.push_back({{static_cast<float>(i - floor / 2), -0.5f, 0.0f}, {1.0f, 1.0f, 4.0f}});
    for (int i = 0; static_cast<int>(boxes.size()) < count; ++i) {
        const float x = static_cast<float>((i * 37) % floor - floor / 2) + 0.5f;
        if (i % 4 == 0) {
            boxes.push_back({{x, 1.0f, 0.0f}, {0.5f, 2.0f, 4.0f}});  // a wall to bump into
        } else {
            const float y = 3.0f + static_cast<float>((i * 13) % 7);
            boxes.push_back({{x, y, 0.0f}, {2.0f, 0.3f, 4.0f}});  // platforms and ceilings
        }
    }
    return boxes;
}

Vec2 WalkVelocity(int step, Vec2 v) {
    const float dir = (step / kWalkPeriod) % 2 == 0 ? 1.0f : -1.0f;
    return {kWalkSpeed * dir, v.y - kGravity * kDt};
}

void CharacterStepOurs(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    Scene& scene = engine.ResetToEmptyScene("bench");
    for (const BoxSpec& b : Level(static_cast<int>(state.range(0)))) {
        SceneObject* o = scene.CreateObject("Box");
        o->SetPosition(b.centre);
        ColliderDesc desc;
        desc.size = b.size;
        AddCollider(*o, desc);
    }
    SceneObject* heroObject = scene.CreateObject("Hero");
    heroObject->SetLayer(31);
    heroObject->SetPosition({0.3f, 1.0f, 0.0f});
    auto* hero = heroObject->AddComponent<ControlledCapsuleCollider>();
    auto* controller = heroObject->AddComponent<test::ScriptedController>();
    controller->m_ControlledCollider = hero;
    controller->m_Script = WalkVelocity;
    // Settle on the floor first (full engine steps, so the world's broadphase has settled too), so the timed
    // steps are the walk.
    for (int i = 0; i < 200; ++i) engine.RunFixedStep();
    hero->GetQueries().ResetQueryCount();
    hero->ResetContextCounts();
    int64_t steps = 0;
    int64_t moved = 0;
    for (auto _ : state) {
        const Vec3 before = heroObject->GetPosition();
        controller->RunCharacterFrame();
        moved += heroObject->GetPosition() != before ? 1 : 0;
        ++steps;
    }
    const double n = static_cast<double>(steps);
    state.counters["queries_per_step"] = static_cast<double>(hero->GetQueries().GetQueryCount()) / n;
    state.counters["rebuilds_per_step"] = static_cast<double>(hero->GetContextRebuilds()) / n;
    // Steps in which the capsule moved: pressed against a wall it stands still, and keeps its context.
    state.counters["moving"] = static_cast<double>(moved) / n;
    state.counters["grounded"] = hero->IsGrounded() ? 1.0 : 0.0;
}

// The stick flips every kWalkPeriod steps and the jump button goes down every kJumpPeriod steps for
// kJumpHold steps, written straight into the step view the input latch would leave (a short hop: the
// release cuts the jump).
constexpr int kJumpPeriod = 45;
// The hero of HeroStep is turned back towards the middle beyond this distance from it.
constexpr float kStrayX = 40.0f;
constexpr int kJumpHold = 6;

void CharacterStepHero(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    Scene& scene = engine.ResetToEmptyScene("bench");
    for (const BoxSpec& b : Level(static_cast<int>(state.range(0)))) {
        SceneObject* o = scene.CreateObject("Box");
        o->SetPosition(b.centre);
        ColliderDesc desc;
        desc.size = b.size;
        AddCollider(*o, desc);
    }
    SceneObject* heroObject = scene.CreateObject("Hero");
    heroObject->SetLayer(31);
    heroObject->SetPosition({0.3f, 1.0f, 0.0f});
    auto* hero = static_cast<ControlledCapsuleCollider*>(
        heroObject->AttachComponentUninitialised(std::make_unique<ControlledCapsuleCollider>()));
    auto* controller = static_cast<GroundedCharacterController*>(
        heroObject->AttachComponentUninitialised(std::make_unique<GroundedCharacterController>()));
    controller->m_ControlledCollider = hero;
    auto* input =
        static_cast<PlayerInput*>(heroObject->AttachComponentUninitialised(std::make_unique<PlayerInput>()));
    input->EnsureJumpAndMoveInputsAreSet();
    input->m_CharacterController = controller;
    scene.ActivateLoadedComponents();
    DirectionInput* move = input->GetDirectionInput("Move");
    ButtonInput* jump = input->GetButton("Jump");
    for (int i = 0; i < 200; ++i) engine.RunFixedStep();
    int step = 0;
    int64_t steps = 0;
    int64_t jumps = 0;
    double lastJump = controller->GetLastJumpTime();
    for (auto _ : state) {
        move->m_ClampedInput = {(step / kWalkPeriod) % 2 == 0 ? 1.0f : -1.0f, 0.0f};
        jump->m_WasJustPressed = step % kJumpPeriod == 0;
        jump->m_IsPressed = step % kJumpPeriod < kJumpHold;
        // The jump's timing windows read the fixed-step clock.
        engine.GetClock().BeginFixedStep();
        controller->RunCharacterFrame();
        engine.GetClock().EndFixedStep();
        if (controller->GetLastJumpTime() != lastJump) ++jumps;
        lastJump = controller->GetLastJumpTime();
        ++step;
        ++steps;
    }
    state.counters["jumps_per_100_steps"] = 100.0 * static_cast<double>(jumps) / static_cast<double>(steps);
    state.counters["grounded"] = hero->IsGrounded() ? 1.0 : 0.0;
}

void CharacterStepReference(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);

    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const BoxSpec& b : Level(static_cast<int>(state.range(0)))) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->getWorldTransform().setOrigin(btVector3(b.centre.x, b.centre.y, b.centre.z));
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(o));
    }
    btCapsuleShape capsule(0.25f, 1.5f);
    btPairCachingGhostObject ghost;
    ghost.setCollisionShape(&capsule);
    ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    ghost.getWorldTransform().setOrigin(btVector3(0.3f, 1.0f, 0.0f));
    world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                             btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    btKinematicCharacterController character(&ghost, &capsule, 0.35f, btVector3(0, 1, 0));
    character.setGravity(btVector3(0, -kGravity, 0));
    character.setMaxSlope(btRadians(45.5f));

    // One character step as the dynamics world runs it: the ghost's bounds and pairs follow it, then the
    // controller's action (penetration recovery, step up, move and slide, step down).
    int step = 0;
    Vec2 velocity;
    auto characterStep = [&] {
        velocity = WalkVelocity(step++, velocity);
        character.setWalkDirection(btVector3(velocity.x * kDt, 0, 0));
        world.updateSingleAabb(&ghost);
        broadphase.calculateOverlappingPairs(&dispatcher);
        character.updateAction(&world, kDt);
        velocity.y = character.onGround() ? 0.0f : velocity.y;
    };
    for (int i = 0; i < 50; ++i) characterStep();
    int64_t steps = 0;
    int64_t overlapping = 0;
    for (auto _ : state) {
        characterStep();
        overlapping += ghost.getNumOverlappingObjects();
        ++steps;
    }
    state.counters["ghost_pairs_per_step"] = static_cast<double>(overlapping) / static_cast<double>(steps);
    state.counters["grounded"] = character.onGround() ? 1.0 : 0.0;
    world.removeCollisionObject(&ghost);
    for (auto& o : objects) world.removeCollisionObject(o.get());
}

// The hero's step with the game's controller and input, with the six movement modules on it or none: the
// same level and the same input (run back and forth with sprint held, a jump every 0.9 s, a crouch and a
// dash now and then), so the difference is what the modules cost.
InputElement Element(const char* name, InputType type, const char* a = "", const char* b = "") {
    InputElement e;
    e.m_Name = name;
    e.m_InputType = type;
    e.m_ButtonName = name;
    e.m_HorizontalAxisName = a;
    e.m_VerticalAxisName = b;
    e.m_DirectionThreshold = type == InputType::Direction ? 0.5f : 0.0f;
    return e;
}

template <class T>
AbilityModule* Template(Scene& scene, const char* name, int priority) {
    SceneObject* o = scene.CreateObject(std::string(name) + "Template", nullptr, false);
    T* m = o->AddComponent<T>();
    m->m_ModuleName = name;
    m->m_Priority = priority;
    return m;
}

void HeroStep(benchmark::State& state, bool withModules, bool useMoves) {
    Log::SetEchoToStderr(false);
    Engine engine;
    Scene& scene = engine.ResetToEmptyScene("bench");
    for (const BoxSpec& b : Level(1000)) {
        SceneObject* o = scene.CreateObject("Box");
        o->SetPosition(b.centre);
        ColliderDesc desc;
        desc.size = b.size;
        AddCollider(*o, desc);
    }
    std::vector<AbilityModule*> templates;
    if (withModules) {
        templates = {Template<CrouchingModule>(scene, "Crouch", 20),
                     Template<SlidingModule>(scene, "Slide", 30),
                     Template<SprintModule>(scene, "Sprint", 10),
                     Template<DashModule>(scene, "Dash", 60),
                     Template<DoubleJumpModule>(scene, "DoubleJump", 50),
                     Template<JetpackModule>(scene, "Jetpack", 40)};
    }
    SceneObject* heroObject = scene.CreateObject("Hero", nullptr, false);
    heroObject->SetLayer(31);
    heroObject->SetPosition({0.3f, 1.0f, 0.0f});
    auto* hero = heroObject->AddComponent<ControlledCapsuleCollider>();
    auto* manager = heroObject->AddComponent<AbilityModuleManager>();
    for (AbilityModule* t : templates) manager->m_AbilitySlots.push_back({t, false});
    auto* controller = heroObject->AddComponent<GroundedCharacterController>();
    controller->m_ControlledCollider = hero;
    controller->m_AbilityManager = manager;
    auto* input = heroObject->AddComponent<PlayerInput>();
    input->m_Inputs.push_back(Element("Move", InputType::Direction, "Horizontal", "Vertical"));
    for (const char* b : {"Jump", "Crouch", "Sprint", "Dash"})
        input->m_Inputs.push_back(Element(b, InputType::Button));
    input->m_Inputs.push_back(Element("Aim", InputType::Direction, "AimHorizontal", "AimVertical"));
    input->m_CharacterController = controller;
    heroObject->SetActive(true);
    DirectionInput* move = input->GetDirectionInput("Move");
    DirectionInput* aim = input->GetDirectionInput("Aim");
    ButtonInput* jump = input->GetButton("Jump");
    ButtonInput* crouch = input->GetButton("Crouch");
    ButtonInput* sprint = input->GetButton("Sprint");
    ButtonInput* dash = input->GetButton("Dash");
    int step = 0;
    int64_t moduleSteps = 0;
    auto oneStep = [&] {
        // Back and forth; flights and dashes carry the hero further one way than the other, so he is sent
        // back once he strays from the middle (off the floor he would fall for ever and measure nothing).
        const float x = heroObject->GetPosition().x;
        float dir = (step / kWalkPeriod) % 2 == 0 ? 1.0f : -1.0f;
        if (std::fabs(x) > kStrayX) dir = x > 0.0f ? -1.0f : 1.0f;
        move->SetOverride(true, {dir, 0.0f});
        aim->SetOverride(true, {dir, 0.5f});
        if (useMoves) {
            sprint->SetOverride(true, true);
            jump->SetOverride(true, step % 45 < 20);
            crouch->SetOverride(true, step % 200 > 170);
            dash->SetOverride(true, step % 130 == 60);
        } else {
            // Short hops only: the modules are asked every step but none of them runs.
            jump->SetOverride(true, step % 60 < 3);
        }
        ++step;
        engine.RunFixedStep();
    };
    for (int i = 0; i < 200; ++i) oneStep();
    int64_t steps = 0, grounded = 0;
    float lowest = heroObject->GetPosition().y;
    for (auto _ : state) {
        oneStep();
        ++steps;
        grounded += hero->IsGrounded() ? 1 : 0;
        moduleSteps += manager->IsAbilityModuleRunning() ? 1 : 0;
        lowest = std::min(lowest, heroObject->GetPosition().y);
    }
    // How the timed steps were spent, so runs with different motion are read as such.
    state.counters["grounded_share"] = static_cast<double>(grounded) / static_cast<double>(steps);
    state.counters["module_share"] = static_cast<double>(moduleSteps) / static_cast<double>(steps);
    state.counters["lowest_y"] = lowest;
}

void HeroStepModulesUsed(benchmark::State& state) { HeroStep(state, true, true); }
void HeroStepModulesIdle(benchmark::State& state) { HeroStep(state, true, false); }
void HeroStepPlain(benchmark::State& state) { HeroStep(state, false, false); }

BENCHMARK(CharacterStepOurs)->Name("CharacterStep/ours")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(HeroStepModulesUsed)->Name("HeroStep/six_modules_in_use");
BENCHMARK(HeroStepModulesIdle)->Name("HeroStep/six_modules_hopping");
BENCHMARK(HeroStepPlain)->Name("HeroStep/no_modules_hopping");
BENCHMARK(CharacterStepReference)->Name("CharacterStep/reference")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(CharacterStepHero)->Name("CharacterStepHero/ours")->Arg(1000);
BENCHMARK(CharacterStepReference)->Name("CharacterStepHero/reference")->Arg(1000);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
