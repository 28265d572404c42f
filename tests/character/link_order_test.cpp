// The hero's components wire themselves when the scene is linked, so the order in which a scene file lists
// them changes nothing: every order links the same references and plays the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "character/grounded_character_controller.hpp"
#include "character/hero_report.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

// The hero template's components, each a JSON entry; the scene lists them in the order asked for.
constexpr std::array<const char*, 6> kHeroComponents = {
    R"({"type": "PlayerInput"})",
    R"({"type": "CapsuleVolumeIntegrity"})",
    R"({"type": "ControlledCapsuleCollider",
        "m_CapsuleMovingColliderSolver": {"ref": "hero", "component": "CapsuleMovingColliderSolver"}})",
    R"({"type": "CapsuleMovingColliderSolver"})",
    R"({"type": "AbilityModuleManager"})",
    R"({"type": "GroundedCharacterController",
        "m_ControlledCollider": {"ref": "hero", "component": "ControlledCapsuleCollider"},
        "m_AbilityManager": {"ref": "hero", "component": "AbilityModuleManager"}})",
};

constexpr float kPlatformSpeed = 2.0f;
constexpr int kSteps = 60;
constexpr int kWalkFromStep = 20;
constexpr int kJumpAtStep = 35;

// The hero stands on a platform that slides right, walks off it to the right and jumps.
std::string SceneWithComponentOrder(const std::array<int, kHeroComponents.size()>& order) {
    std::string components;
    for (int i : order) components += std::string(components.empty() ? "" : ", ") + kHeroComponents[i];
    return R"({"name": "order", "objects": [
        {"id": "floor", "position": [0, -3.5, 0], "scale": [60, 1, 4], "colliders": [{"shape": "box"}]},
        {"id": "platform", "position": [0, -0.25, 0], "scale": [4, 0.5, 4],
         "colliders": [{"shape": "box", "body": "kinematic"}],
         "components": [{"type": "SimpleMovingPlatform", "m_Velocity": [)" +
           std::to_string(kPlatformSpeed) + R"(, 0, 0]}]},
        {"id": "hero", "name": "Hero", "tag": "Player", "position": [0, 1.0, 0], "components": [)" +
           components + "]}]}";
}

struct OrderRun {
    uint64_t hash = kStateHashSeed;
    float carriedX = 0.0f;  // the hero's x when he starts walking
};

// Loads the scene text through the engine's loader, as a scene file would be (no file: test runs may share
// the temporary folder).
bool LoadSceneText(Engine& engine, const std::string& text) {
    engine.SetSceneFileLoader([text](Engine& e, const std::string& path, int buildIndex, std::string& error) {
        return ReadSceneText(e, text, path, buildIndex, error);
    });
    return engine.LoadSceneFile("order.json");
}

OrderRun PlayWithComponentOrder(const std::array<int, kHeroComponents.size()>& order) {
    Engine engine;
    Log::Clear();
    OrderRun run;
    if (!LoadSceneText(engine, SceneWithComponentOrder(order))) {
        ADD_FAILURE() << Log::Lines().back().text;
        return run;
    }
    SceneObject& hero = *engine.GetActiveScene().FindObject("Hero");
    auto* collider = hero.GetComponent<ControlledCapsuleCollider>();
    auto* solver = hero.GetComponent<CapsuleMovingColliderSolver>();
    auto* integrity = hero.GetComponent<CapsuleVolumeIntegrity>();
    auto* input = hero.GetComponent<PlayerInput>();
    auto* controller = hero.GetComponent<GroundedCharacterController>();
    EXPECT_EQ(solver->m_ControlledCollider.Get(), collider);
    EXPECT_EQ(collider->GetMovementSolver(), solver);
    EXPECT_EQ(input->m_CharacterController.Get(), controller);
    EXPECT_EQ(controller->GetPlayerInput(), input);
    EXPECT_NE(controller->GetJumpInput(), nullptr);
    EXPECT_NE(collider->GetBodyCollider(), nullptr);
    EXPECT_EQ(integrity->m_CapsuleCollider.Get(), collider->GetBodyCollider());
    EXPECT_EQ(integrity->m_RigidBody.Get(), hero.GetComponent<Rigidbody>());
    EXPECT_TRUE(integrity->m_RigidBody.Get() && integrity->m_RigidBody->isKinematic);
    for (int step = 1; step <= kSteps; ++step) {
        if (step == kWalkFromStep) {
            run.carriedX = hero.GetPosition().x;
            input->GetDirectionInput("Move")->SetOverride(true, {1.0f, 0.0f});
        }
        input->GetButton("Jump")->SetOverride(true, step == kJumpAtStep);
        engine.RunFixedStep();
        run.hash = HeroRunReporter::HashStep(run.hash, hero.GetPosition(), collider->GetVelocity(),
                                             controller->GetRunningModuleName());
    }
    EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front().text;
    return run;
}

TEST(LinkOrder, EveryOrderOfTheHerosComponentsLinksAndPlaysTheSame) {
    Log::SetEchoToStderr(false);
    std::array<int, kHeroComponents.size()> order;
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const OrderRun reference = PlayWithComponentOrder(order);
    // Carried by the platform before walking (from the second step: the first registers the carrying point),
    // so the solver is linked to the collider.
    EXPECT_NEAR(reference.carriedX, kPlatformSpeed * 0.02f * (kWalkFromStep - 2), 1e-4f);
    int orders = 0;
    while (std::next_permutation(order.begin(), order.end())) {
        SCOPED_TRACE(SceneWithComponentOrder(order));
        EXPECT_EQ(PlayWithComponentOrder(order).hash, reference.hash);
        if (HasFailure()) break;  // one failing order tells the story
        ++orders;
    }
    EXPECT_EQ(orders, 719);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// An inactive hero is linked with the scene and created when activated: his body is there for the volume
// check, which looks for it when it is created.
TEST(LinkOrder, AHeroLoadedInactiveIsCompleteWhenActivated) {
    std::array<int, kHeroComponents.size()> order;
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::string text = SceneWithComponentOrder(order);
    const std::string hero = R"("id": "hero", )";
    text.replace(text.find(hero), hero.size(), hero + R"("active": false, )");
    Engine engine;
    Log::SetEchoToStderr(false);
    Log::Clear();
    ASSERT_TRUE(LoadSceneText(engine, text));
    SceneObject& object = *engine.GetActiveScene().FindObject("Hero");
    auto* collider = object.GetComponent<ControlledCapsuleCollider>();
    ASSERT_NE(collider->GetBodyCollider(), nullptr);
    EXPECT_EQ(collider->GetCapsuleTransform().GetPosition(), (Vec3{0.0f, 1.0f, 0.0f}));
    object.SetActive(true);
    auto* integrity = object.GetComponent<CapsuleVolumeIntegrity>();
    EXPECT_EQ(integrity->m_CapsuleCollider.Get(), collider->GetBodyCollider());
    EXPECT_NE(integrity->m_RigidBody.Get(), nullptr);
    engine.RunFixedStep();
    EXPECT_TRUE(collider->IsGrounded());
    EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front().text;
}

}  // namespace
}  // namespace velmar
