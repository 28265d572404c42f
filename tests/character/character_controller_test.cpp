/*
 * Runs a real controller and capsule collider on a small test course and checks how they work with
 * the ability driver and the moving-collider solver, both replaced by doubles that log their
 * calls. MakeHero attaches the components uninitialised, joins them by pointer and only then
 * activates them, because setup already needs those pointers. Tests then set a velocity script,
 * step the course and compare positions, logs and counters. Setup writes to the driver's log too,
 * so tests that compare it later clear it first. The expected distances rest on a step of 0.02 s.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/ability_driver.hpp"
#include "character/character_controller_base.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"
#include "support/scripted_controller.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::ScriptedController;
using test::TestCourse;

// A module manager that records the calls of the character's frame and runs a module when told to.
class RecordingDriver : public AbilityDriver {
public:
    // Keeps the controller it was given, so a test can check that the hero's own controller was
    // passed.
    void InitAllModules(CharacterControllerBase& c) override {
        calls.push_back("init");
        initialisedWith = &c;
    }
    void UpdateBestApplicableModule() override { calls.push_back("select"); }
    void UpdateInactiveModules() override { calls.push_back("inactive"); }
    // Nothing in this class turns the flag on: a test sets it, and ForceExitModules clears it.
    bool IsAbilityModuleRunning() const override { return running; }
    void FixedUpdateCurrentModule() override { calls.push_back("module"); }
    void PostFixedUpdateModuleSelection() override { calls.push_back("post"); }
    void ForceExitModules() override {
        calls.push_back("exit");
        running = false;
    }
    // Differs from the controller's own "Scripted" and "Default", so the value returned tells who
    // answered.
    SpriteState GetCurrentSpriteState() const override { return "Zipline"; }
    // Unit length (0.36 + 0.64 = 1) and tilted, so it can't be mistaken for the default up of (0,
    // 1).
    Vec2 GetCurrentVisualUp() const override { return {0.6f, 0.8f}; }
    std::string GetCurrentModuleName() const override { return "Zipline"; }

    // One list for all the calls, so it holds their order as well as their number.
    std::vector<std::string> calls;
    CharacterControllerBase* initialisedWith = nullptr;
    bool running = false;
};

// Records what the collider hands to the moving-collider solver.
class RecordingReceiver : public ColPointReceiver {
public:
    // The two vectors are dropped; the tests look only at which object was handed over and how
    // often.
    void AddColPoint(SceneObject* parent, Vec3, Vec3) override {
        added.push_back(parent);
        ++pending;
    }
    // Empties the pending count but leaves the added list, which stays a history of the whole
    // test.
    void ClearColPoints() override {
        ++clears;
        pending = 0;
    }
    int GetColPointCount() const override { return pending; }
    void ResetCarryRecord() override { ++resets; }
    std::vector<SceneObject*> added;
    int pending = 0;
    int clears = 0;
    int resets = 0;
};

// Plain pointers that own nothing: the components were moved into the scene object, so a Hero is
// valid only while its course lives. The driver stays null when none was asked for.
struct Hero {
    ControlledCapsuleCollider* collider = nullptr;
    ScriptedController* controller = nullptr;
    RecordingDriver* driver = nullptr;
};

// A hero standing on a floor at y = 0, its controller created before or after the collider.
Hero MakeHero(TestCourse& course, bool withDriver, bool controllerFirst = false) {
    course.Floor(0.0f);
    SceneObject* o = course.GetScene().CreateObject("Hero");
    o->SetTag("Player");
    o->SetLayer(test::kHeroLayer);
    o->SetPosition({0.0f, kStandingHeight, 0.0f});
    Hero h;
    // Captures by reference, so the same code can run before or after the collider is attached and
    // still fill in h.
    auto attachController = [&] {
        h.controller = static_cast<ScriptedController*>(
            o->AttachComponentUninitialised(std::make_unique<ScriptedController>()));
    };
    if (controllerFirst) attachController();
    h.collider = static_cast<ControlledCapsuleCollider*>(
        o->AttachComponentUninitialised(std::make_unique<ControlledCapsuleCollider>()));
    if (!controllerFirst) attachController();
    if (withDriver) {
        h.driver = static_cast<RecordingDriver*>(
            o->AttachComponentUninitialised(std::make_unique<RecordingDriver>()));
        h.controller->m_AbilityManager = h.driver;
    }
    // Set here and not in the lambda, because with the controller created first the collider
    // doesn't exist yet at that point.
    h.controller->m_ControlledCollider = h.collider;
    // Must come last: activation runs the setup, which reports a collider pointer that is still
    // null and hands the controller to the driver.
    course.GetScene().ActivateLoadedComponents();
    return h;
}

// The driver is present and joined here, so its empty log shows that a missing collider stops even
// the modules' setup. The three steps afterwards must not reach the controller's update either.
TEST(CharacterController, MissingColliderIsReportedOnceAndEveryStepDoesNothing) {
    TestCourse course;
    SceneObject* o = course.GetScene().CreateObject("Hero");
    auto* driver =
        static_cast<RecordingDriver*>(o->AttachComponentUninitialised(std::make_unique<RecordingDriver>()));
    auto* controller = static_cast<ScriptedController*>(
        o->AttachComponentUninitialised(std::make_unique<ScriptedController>()));
    controller->m_AbilityManager = driver;
    Log::Clear();
    course.GetScene().ActivateLoadedComponents();
    EXPECT_EQ(Log::Count("Controlled collider not set up"), 1);
    EXPECT_TRUE(driver->calls.empty());
    course.Step(3);
    EXPECT_EQ(controller->m_ControllerUpdates, 0);
    EXPECT_TRUE(driver->calls.empty());
}

TEST(CharacterController, FrameOrderWithAndWithoutAModule) {
    struct Case {
        const char* name;
        bool withDriver;
        bool moduleRunning;
        std::vector<std::string> calls;
        int defaultMoves;
        std::string sprite;
        std::string module;
    };
    // The calls are those of one step, while the default moves are the total over three steps: a
    // running module replaces the default move, so that count falls from 3 to 0.
    const Case cases[] = {
        {"no manager", false, false, {}, 3, "Scripted", "Default"},
        {"manager, no module", true, false, {"select", "inactive", "post"}, 3, "Scripted", "Default"},
        {"running module", true, true, {"select", "inactive", "module", "post"}, 0, "Zipline", "Zipline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        Hero h = MakeHero(course, c.withDriver);
        if (h.driver) {
            EXPECT_EQ(h.driver->calls, std::vector<std::string>{"init"});
            EXPECT_EQ(h.driver->initialisedWith, h.controller);
            h.driver->calls.clear();
            h.driver->running = c.moduleRunning;
        }
        course.Step(3);
        EXPECT_EQ(h.controller->m_ControllerUpdates, 3);
        EXPECT_EQ(h.controller->m_DefaultMoves, c.defaultMoves);
        if (h.driver) {
            std::vector<std::string> expected;
            // The step's calls repeated once per step: a running module gives 4 calls, so 12
            // entries in all.
            for (int i = 0; i < 3; ++i) expected.insert(expected.end(), c.calls.begin(), c.calls.end());
            EXPECT_EQ(h.driver->calls, expected);
        }
        EXPECT_EQ(h.controller->GetCurrentSpriteState(), c.sprite);
        EXPECT_EQ(h.controller->GetRunningModuleName(), c.module);
        const Vec2 up = h.controller->GetCurrentVisualUp();
        EXPECT_EQ(up, c.moduleRunning ? Vec2(0.6f, 0.8f) : Vec2(0.0f, 1.0f));
    }
}

TEST(CharacterController, TheColliderIsReadyWhicheverComponentIsCreatedFirst) {
    for (bool controllerFirst : {false, true}) {
        SCOPED_TRACE(controllerFirst ? "controller first" : "collider first");
        TestCourse course;
        Hero h = MakeHero(course, true, controllerFirst);
        // Checked before any step has run, so the ground must have been found during setup.
        EXPECT_TRUE(h.collider->IsGrounded());
        EXPECT_NEAR(h.collider->GetDownCenter(false).y, 0.25f, 1e-6f);
        h.controller->m_Script = [](int, Vec2) { return Vec2{2.0f, 0.0f}; };
        course.Step(10);
        // Ten steps at speed 2 for 0.02 s each come to 0.4.
        EXPECT_NEAR(h.collider->GetSceneObject().GetPosition().x, 10 * 2.0f * 0.02f, 1e-4f);
    }
}

TEST(CharacterController, LockedMovementSkipsTheWholeFrame) {
    TestCourse course;
    Hero h = MakeHero(course, true);
    h.driver->calls.clear();
    h.controller->m_Script = [](int, Vec2) { return Vec2{3.0f, 0.0f}; };
    course.Step(5);
    const Vec3 lockedAt = h.collider->GetSceneObject().GetPosition();
    h.controller->LockMovement(true);
    EXPECT_TRUE(h.controller->IsMovementLocked());
    h.driver->calls.clear();
    const int updates = h.controller->m_ControllerUpdates;
    // Moved away by other code while locked: the context keeps answering for the old pose.
    h.collider->GetCapsuleTransform().SetPosition({0.0f, 20.0f, 0.0f});
    course.Step(5);
    EXPECT_EQ(h.controller->m_ControllerUpdates, updates);
    EXPECT_TRUE(h.driver->calls.empty());
    // The capsule is now 20 up in the air, yet it still reads as grounded, since no locked step
    // looked at the new pose.
    EXPECT_TRUE(h.collider->IsGrounded());
    EXPECT_EQ(h.collider->GetVelocity(), Vec2(3.0f, 0.0f));
    // Put back before unlocking, or the next step would start from the height of 20.
    h.collider->GetCapsuleTransform().SetPosition(lockedAt);
    h.controller->LockMovement(false);
    course.Step(1);
    // One step at speed 3 is 3 * 0.02 = 0.06, so the lock left neither a lost nor a doubled move
    // behind.
    EXPECT_NEAR(h.collider->GetSceneObject().GetPosition().x, lockedAt.x + 0.06f, 1e-4f);
}

// No step runs in this test, so every change of the grounded state comes from the setters
// themselves.
TEST(CharacterController, SetPositionAndRotationRefreshTheContext) {
    TestCourse course;
    Hero h = MakeHero(course, true);
    h.driver->running = true;
    h.controller->SetPosition({0.0f, 10.0f, 0.0f});
    EXPECT_FALSE(h.collider->IsGrounded());
    // A plain SetPosition leaves the module running, unlike SpawnAndResetAtPosition.
    EXPECT_TRUE(h.driver->IsAbilityModuleRunning());
    // Turning by -90 degrees about the forward axis takes up from (0, 1) to (1, 0).
    h.controller->SetRotation(Quat::AngleAxis(-90.0f, Vec3::Forward()));
    EXPECT_NEAR(h.collider->GetUpDirection().x, 1.0f, 1e-5f);
    h.controller->SetRotation(Quat::Identity());
    h.controller->SetPosition({0.0f, kStandingHeight, 0.0f});
    EXPECT_TRUE(h.collider->IsGrounded());
}

TEST(CharacterController, SpawnAndResetEndsTheModuleAndStartsClean) {
    TestCourse course;
    Hero h = MakeHero(course, true);
    SceneObject* solverObject = course.GetScene().CreateObject("Solver");
    auto* receiver = solverObject->AddComponent<RecordingReceiver>();
    h.collider->m_CapsuleMovingColliderSolver = receiver;
    h.driver->running = true;
    // Velocity, module and lock are all set beforehand, so the checks show what the reset clears
    // and that the lock survives it.
    h.collider->SetVelocity({5.0f, 7.0f});
    h.controller->LockMovement(true);
    h.driver->calls.clear();
    h.controller->SpawnAndResetAtPosition({4.0f, 12.0f, 0.0f});
    EXPECT_EQ(h.driver->calls, std::vector<std::string>{"exit"});
    EXPECT_FALSE(h.driver->IsAbilityModuleRunning());
    EXPECT_EQ(h.collider->GetVelocity(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(h.collider->GetSceneObject().GetPosition(), Vec3(4.0f, 12.0f, 0.0f));
    EXPECT_FALSE(h.collider->IsGrounded());
    EXPECT_EQ(receiver->clears, 1);
    EXPECT_EQ(receiver->resets, 1);
    EXPECT_TRUE(h.controller->IsMovementLocked());
}

TEST(CharacterController, TheGroundIsHandedToTheSolverEveryGroundedStep) {
    TestCourse course;
    Hero h = MakeHero(course, false);
    SceneObject* solverObject = course.GetScene().CreateObject("Solver");
    auto* receiver = solverObject->AddComponent<RecordingReceiver>();
    h.collider->m_CapsuleMovingColliderSolver = receiver;
    // Steps 0 to 2 press into the floor and give three contacts; steps 3 and 4 rise by 50 * 0.02 =
    // 1 each and give none.
    h.controller->m_Script = [](int step, Vec2) { return step < 3 ? Vec2{0.0f, -1.0f} : Vec2{0.0f, 50.0f}; };
    course.Step(5);
    ASSERT_EQ(receiver->added.size(), 3u);
    EXPECT_EQ(receiver->added[0]->GetName(), "Floor");
    // What modules and their manager ask: the count comes from the solver, through the collider.
    receiver->pending = 2;
    EXPECT_EQ(h.collider->GetColPointCount(), 2);
    // A destroyed solver reads as missing: nothing is forwarded and nothing breaks.
    solverObject->Destroy();
    // The hero hangs about 2 above the floor by now; falling 1 per step, five steps are enough to
    // land again.
    h.controller->m_Script = [](int, Vec2) { return Vec2{0.0f, -50.0f}; };
    course.Step(5);
    EXPECT_TRUE(h.collider->IsGrounded());
    // The count was 2 just before the solver went, so 0 shows that the collider no longer asks it.
    EXPECT_EQ(h.collider->GetColPointCount(), 0);
}

TEST(CharacterController, BindsTheMoveInputOfItsPlayerInput) {
    TestCourse course;
    Hero h = MakeHero(course, false);
    // With no input bound yet, the movement reads as zero.
    EXPECT_EQ(h.controller->GetInputMovement(), Vec2(0.0f, 0.0f));

    SceneObject& object = h.collider->GetSceneObject();
    auto* input =
        static_cast<PlayerInput*>(object.AttachComponentUninitialised(std::make_unique<PlayerInput>()));
    input->EnsureJumpAndMoveInputsAreSet();
    input->m_CharacterController = h.controller;
    course.GetScene().ActivateLoadedComponents();
    ASSERT_EQ(h.controller->GetPlayerInput(), input);
    DirectionInput* move = input->GetDirectionInput("Move");
    ASSERT_NE(move, nullptr);
    move->SetOverride(true, {3.0f, 4.0f});
    // Sampled after the override is set, so that the read below sees it; (3, 4) has length 5 and
    // comes out as (0.6, 0.8).
    move->SampleFrame(0.0f, 0.0f);
    EXPECT_NEAR(h.controller->GetInputMovement().x, 0.6f, 1e-5f);
    EXPECT_NEAR(h.controller->GetInputMovement().y, 0.8f, 1e-5f);

    // An input without "Move": the error line, and the old binding stays.
    auto* other = object.AddComponent<PlayerInput>();
    Log::Clear();
    h.controller->SetPlayerInput(other);
    EXPECT_EQ(Log::Count("Move input not set up in character input"), 1);
    // The new input is taken even though its "Move" is missing, so the controller's input and its
    // bound move now come from different components.
    EXPECT_EQ(h.controller->GetPlayerInput(), other);
    EXPECT_NEAR(h.controller->GetInputMovement().x, 0.6f, 1e-5f);

    // The bound input destroyed: the move input reads as missing.
    input->Destroy();
    course.Step(1);
    EXPECT_EQ(h.controller->GetInputMovement(), Vec2(0.0f, 0.0f));
}

}  // namespace
}  // namespace velmar
