/*
 * Drives the real controller, collider and player input through fixed steps on small test courses,
 * and checks speeds, positions, jump timing, sprite states and sounds. Most tests build a Rig,
 * which wires a hero together, sets the stick and button through input overrides and then advances
 * the course; the state is read after the step. The timing tests first run a probe rig to find the
 * step of an event, then repeat the run with a press placed relative to it, so they need runs to
 * be repeatable. The last group works on an Engine directly: one test loads a scene file, the
 * others use a controller without collider or input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/grounded_character_controller.hpp"
#include "input/player_input.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/log.hpp"
#include "platform/scene_file.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

// Has to equal the fixed step the course runs at, since the per-step changes below and the
// conversions from seconds to steps are derived from it.
constexpr float kDt = 0.02f;
// Per-step changes with the editor-reset tunables at the default step.
constexpr float kWalkGain = 90.0f * kDt;     // input force
// 0.16 units/s, so a full push on flat ground nets 1.8 - 0.16 = 1.64 per step.
constexpr float kFrictionLoss = 8.0f * kDt;  // friction
// 2 units/s; together with friction a released hero loses up to 2.16 per step.
constexpr float kBrakeLoss = 100.0f * kDt;   // stopping force
// 1 unit/s, which makes air speeds easy to trace: n steps after a jump at 32 the vertical speed is
// 32 - n.
constexpr float kGravityGain = 50.0f * kDt;  // gravity
constexpr float kSpeedTolerance = 1e-3f;

// A hero on a test course with the real controller and player input; the test drives the input through
// the overrides, as on-screen controls do.
class Rig {
public:
    // The order matters. Geometry and collider come first, then both components are attached
    // without being initialised, so their links, the caller's settings and the input table are in
    // place when the scene activates them. Anything the controller looks up while it is being
    // linked must therefore be created in a_Configure and not after the constructor.
    explicit Rig(const std::function<void(TestCourse&)>& a_Build, Vec3 a_Centre,
                 const std::function<void(GroundedCharacterController&)>& a_Configure = {},
                 bool a_WithJump = true) {
        a_Build(course);
        collider = &course.AddHero(a_Centre);
        SceneObject& hero = collider->GetSceneObject();
        // The hero object takes ownership and hands back a base pointer. The cast is valid because
        // the component was made with this type on the same line.
        controller = static_cast<GroundedCharacterController*>(
            hero.AttachComponentUninitialised(std::make_unique<GroundedCharacterController>()));
        // Set before activation; a controller that starts without a collider logs an error and
        // does not move.
        controller->m_ControlledCollider = collider;
        // An empty std::function throws when called, and the default argument is an empty one.
        if (a_Configure) a_Configure(*controller);
        input = static_cast<PlayerInput*>(hero.AttachComponentUninitialised(std::make_unique<PlayerInput>()));
        if (!a_WithJump) input->m_Inputs.emplace_back().m_Name = "Jump";  // a "Jump" that is a direction
        // The name is taken by an input of the wrong type, so no button is bound and the
        // controller ends up without a jump input.
        if (!a_WithJump) input->m_Inputs.back().m_InputType = InputType::Direction;
        input->EnsureJumpAndMoveInputsAreSet();
        input->m_CharacterController = controller;
        course.GetScene().ActivateLoadedComponents();
        move = input->GetDirectionInput("Move");
        // Stays null in a rig without a jump button, so Press() and ReleaseJump() must not be
        // called there.
        jump = a_WithJump ? input->GetButton("Jump") : nullptr;
    }

    // The override stays until the next call. Holding {0, 0} is a centred stick and still an
    // override.
    void Hold(Vec2 a_Direction) { move->SetOverride(true, a_Direction); }
    // Leaves the button down until ReleaseJump(). A second press needs a release with a step after
    // it, or the button just remains held.
    void Press() { jump->SetOverride(true, true); }
    void ReleaseJump() { jump->SetOverride(true, false); }
    void Step(int a_Steps = 1) { course.Step(a_Steps); }
    Vec2 V() const { return collider->m_Velocity; }
    Vec3 P() { return collider->GetSceneObject().GetPosition(); }
    bool Grounded() { return collider->IsGrounded(); }
    double Now() { return course.GetEngine().GetClock().GetFixedTime(); }
    int64_t StepCount() { return static_cast<int64_t>(course.GetEngine().GetClock().GetStepCount()); }
    // Now() still gives the time of the step just run, which the controller records for a jump
    // made in it. The margin of 1e-9 only absorbs rounding; it is far below one step of 0.02.
    bool JumpedThisStep() { return std::fabs(controller->GetLastJumpTime() - Now()) < 1e-9; }
    // Steps until the next jump (or a_Limit), returning the step count at which it happened, or -1.
    int64_t StepUntilJump(int a_Limit) {
        // Steps before it looks, so a jump made in the step before the call is not counted.
        for (int i = 0; i < a_Limit; ++i) {
            Step();
            if (JumpedThisStep()) return StepCount();
        }
        return -1;
    }

    // Holds the scene that the pointers below refer to; they own nothing and are valid only while
    // the rig lives.
    TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    GroundedCharacterController* controller = nullptr;
    PlayerInput* input = nullptr;
    DirectionInput* move = nullptr;
    ButtonInput* jump = nullptr;
};

void FlatFloor(TestCourse& c) { c.Floor(0.0f, -200.0f, 200.0f); }

// The centre of a standing capsule on a slope of `degrees` through the origin, slightly above it.
Vec3 OnSlope(float degrees) {
    const float rad = degrees * kDegToRad;
    const Vec3 normal{-std::sin(rad), std::cos(rad), 0.0f};
    // Goes 0.26 out along the normal and then 0.75 straight up, so the rounded bottom has the same
    // 0.01 gap on any angle. On flat ground the centre comes out at 0.26 + 0.75 = 1.01.
    return normal * (0.25f + 0.01f) + Vec3{0.0f, 0.75f, 0.0f};
}

// The full length of the velocity. That equals the speed along the ground only while grounded,
// when the part into the surface is gone. It has no sign, so a caller has to check the direction
// separately.
float SpeedAlongGround(Rig& r) { return r.V().Length(); }

// The same walk on flat ground and on slopes in both directions, with one set of rules: a steady
// gain up to 18, a saw-tooth around it, then a stop that holds.
TEST(GroundedControllerTest, WalkAcceleratesToTheLimitAndBrakesToAStop) {
    struct Case {
        const char* name;
        // The sign tells which way the ground rises, as in OnSlope(). Uphill at -40 therefore
        // means pushing left.
        float slopeDegrees;
        float push;  // +1 right, -1 left
        // At rest on a slope steeper than about 34 degrees the ground probe straight below the rounded
        // bottom misses the surface, so the hero shows as dangling.
        const char* restState;
    };
    const std::vector<Case> cases = {
        {"flat, right", 0.0f, 1.0f, "Idle"},          {"flat, left", 0.0f, -1.0f, "Idle"},
        {"20 deg uphill", 20.0f, 1.0f, "Idle"},       {"20 deg downhill", 20.0f, -1.0f, "Idle"},
        {"40 deg uphill", -40.0f, -1.0f, "Dangling"}, {"40 deg downhill", -40.0f, 1.0f, "Dangling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r([&](TestCourse& t) { t.Slope({0, 0, 0}, c.slopeDegrees, 400.0f); }, OnSlope(c.slopeDegrees));
        r.Step(10);  // settle onto the ground
        // An assertion, since none of the speed checks below mean anything if the hero has not
        // landed.
        ASSERT_TRUE(r.Grounded());
        const Vec3 start = r.P();
        r.Hold({c.push, 0.0f});
        // Along a slope the push is scaled by the input's part along the tangent.
        const float rad = std::fabs(c.slopeDegrees) * kDegToRad;
        // The push loses the cosine but friction does not: 1.64 per step on flat ground, 1.53 at
        // 20 degrees and 1.22 at 40.
        const float gain = kWalkGain * std::cos(rad) - kFrictionLoss;
        float previous = 0.0f;
        bool passedLimit = false;
        // Even the slowest gain, 1.22, needs just 15 steps to pass 18, so most of these steps test
        // the behaviour at the limit.
        for (int i = 0; i < 60; ++i) {
            r.Step();
            ASSERT_TRUE(r.Grounded()) << "step " << i;
            const float speed = SpeedAlongGround(r);
            if (!passedLimit) {
                EXPECT_NEAR(speed - previous, gain, 0.02f) << "step " << i;
            } else {
                // The push still acts at 18 or just below, so a single step can overshoot by one
                // gain; above 18 it is gone.
                EXPECT_LT(speed, 18.0f + gain + kSpeedTolerance) << "no input above the limit";
                EXPECT_GT(speed, 18.0f - kFrictionLoss - kSpeedTolerance) << "friction stops just under it";
            }
            // Set after the checks, so the crossing step itself must still show the full gain.
            passedLimit = passedLimit || speed > 18.0f;
            previous = speed;
        }
        EXPECT_TRUE(passedLimit);
        // Multiplying by the push makes progress to the left positive too.
        EXPECT_GT((r.P().x - start.x) * c.push, 10.0f);
        EXPECT_EQ(r.controller->GetCurrentSpriteStateForDefault(), "Run");

        r.Hold({0.0f, 0.0f});
        int stopSteps = 0;
        while (SpeedAlongGround(r) > 0.0f && stopSteps < 30) {
            const float before = SpeedAlongGround(r);
            const float beforeX = r.V().x;
            r.Step();
            ++stopSteps;
            const float loss = before - SpeedAlongGround(r);
            EXPECT_LE(loss, kBrakeLoss + kFrictionLoss + 0.02f);
            // The product is negative only if x changed its sign within the step; a stop gives 0
            // and passes.
            EXPECT_GE(r.V().x * beforeX, 0.0f) << "braking never reverses the motion";
        }
        // 20 / 2.16 rounds up to 10 steps, with one more allowed.
        EXPECT_LE(stopSteps, static_cast<int>(std::ceil(20.0f / (kBrakeLoss + kFrictionLoss))) + 1);
        const Vec3 stopped = r.P();
        // One second with a centred stick, long enough for even slow creeping down a 40 degree
        // slope to show.
        r.Step(50);
        EXPECT_LT(Distance(r.P(), stopped), 0.01f) << "gravity into the ground normal keeps it on the slope";
        EXPECT_EQ(r.controller->GetCurrentSpriteStateForDefault(), c.restState);
    }
}

// Each row turns braking or the push on or off and states the loss as a plain sum of per-step
// changes. The harshest row loses 1.8 + 2 + 0.16 = 3.96 per step, so two steps leave 2.08: the
// hero does not reach zero, where the changes would be cut short.
TEST(GroundedControllerTest, FrictionAndBrakingTable) {
    struct Case {
        const char* name;
        float stoppingForce;
        bool activelyBraking;
        float push;
        // Negative where the push wins: 0.16 - 1.8 = -1.64, so 10 grows to 13.28 in two steps.
        float lossPerStep;
    };
    const std::vector<Case> cases = {
        {"friction only", 0.0f, true, 0.0f, kFrictionLoss},
        {"braking and friction", 100.0f, true, 0.0f, kBrakeLoss + kFrictionLoss},
        {"pushing against, braking on", 100.0f, true, -1.0f, kWalkGain + kBrakeLoss + kFrictionLoss},
        {"pushing against, braking off", 100.0f, false, -1.0f, kWalkGain + kFrictionLoss},
        {"pushing along: friction only", 100.0f, true, 1.0f, kFrictionLoss - kWalkGain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(FlatFloor, {0, kStandingHeight, 0}, [&](GroundedCharacterController& g) {
            g.m_StoppingForce = c.stoppingForce;
            g.m_ApplyStoppingForceWhenActivelyBraking = c.activelyBraking;
            // Moves the limit far above the speeds used, so the push acts in full in each step.
            g.m_WalkForceApplyLimit = 100.0f;
        });
        r.Step(2);
        r.Hold({c.push, 0.0f});
        // Written straight to the collider after landing, which gives an exact starting speed
        // without a run-up.
        r.collider->m_Velocity = {10.0f, 0.0f};
        r.Step(2);
        EXPECT_NEAR(r.V().x, 10.0f - 2.0f * c.lossPerStep, 0.01f);
        EXPECT_NEAR(r.V().y, 0.0f, 1e-4f);
    }
}

TEST(GroundedControllerTest, GravityAndDragInTheAir) {
    struct Case {
        const char* name;
        float drag;
        int steps;
        float expectedVy;
        float tolerance;
    };
    // Drag is half the constant times the squared speed, so it equals 50 at sqrt(200), about
    // 14.14.
    const float terminal = std::sqrt(2.0f * 50.0f / 0.5f);  // where drag balances gravity
    const std::vector<Case> cases = {
        {"no drag: speed grows without bound", 0.0f, 100, -100.0f * kGravityGain, 1e-3f},
        {"drag: terminal speed", 0.5f, 150, -terminal, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no geometry at all, so the fall cannot end however many steps a case asks for.
        Rig r([](TestCourse&) {}, {0, 500, 0},
              [&](GroundedCharacterController& g) { g.m_DragConstant = c.drag; });
        r.Step(1);
        // Holds for both cases, since the hero starts at rest and drag has nothing to act on in
        // the first step.
        EXPECT_NEAR(r.V().y, -kGravityGain, 1e-4f);
        // One step has already been run, so the total matches the table: 100 steps at 1 unit/s
        // each give -100.
        r.Step(c.steps - 1);
        EXPECT_NEAR(r.V().y, c.expectedVy, c.tolerance);
        EXPECT_EQ(r.controller->GetCurrentSpriteStateForDefault(), "FallStraight");
    }
}

// Released after 5 steps the hero moves at 32, 31, 30, 29, 28 and 27 before the cut: 177 * 0.02 =
// 3.54, inside that row's narrow range. Released after 34 steps the speed is already 32 - 34 = -2,
// so there is no rise left to cut.
TEST(GroundedControllerTest, JumpFromGroundAndJumpCut) {
    struct Case {
        const char* name;
        int holdSteps;  // steps the button stays down after the press step (-1: never released)
        float minApex;
        float maxApex;
    };
    // Held: v^2 / 2g = 10.24 less the discrete steps; a tap is cut to 0 once the speed reaches 30.
    const std::vector<Case> cases = {
        {"held: full jump", -1, 9.8f, 10.6f},
        {"tap: minimum jump", 0, 1.7f, 2.0f},
        {"released after 5 steps: cut at once (27 <= 30)", 5, 3.5f, 3.6f},
        {"released at the top: no cut", 34, 9.8f, 10.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(FlatFloor, {0, kStandingHeight, 0});
        r.Step(10);
        // The resting height after settling, so the apex is measured as a rise and does not depend
        // on the capsule's size.
        const float ground = r.P().y;
        r.Press();
        r.Step();
        ASSERT_TRUE(r.JumpedThisStep());
        EXPECT_NEAR(r.V().y, 32.0f, 1e-4f) << "the jump step applies no gravity";
        // The jump speed already moves the hero in the step that sets it: 32 * 0.02 = 0.64.
        EXPECT_NEAR(r.P().y - ground, 32.0f * kDt, 1e-3f);
        EXPECT_EQ(r.controller->GetCurrentSpriteStateForDefault(), "JumpStraight");
        float apex = 0.0f;
        // A full jump lasts about 2 * 32 / 50 = 1.28 s or 64 steps, so 80 also cover the landing
        // checked at the end.
        for (int i = 0; i < 80; ++i) {
            // A value of -1 matches no step, which keeps the button down for the whole flight.
            if (i == c.holdSteps) r.ReleaseJump();
            r.Step();
            apex = std::max(apex, r.P().y - ground);
        }
        EXPECT_GE(apex, c.minApex);
        EXPECT_LE(apex, c.maxApex);
        EXPECT_TRUE(r.Grounded());
    }
}

// A press latched k steps before the first grounded step still jumps there while the cache lasts.
TEST(GroundedControllerTest, CachedPressBeforeLanding) {
    // Found by a trial run and not computed, so the test keeps working if the collider settles a
    // little earlier or later.
    int64_t landing = -1;
    {
        Rig probe(FlatFloor, {0, kStandingHeight + 3.0f, 0});
        for (int i = 0; i < 100 && landing < 0; ++i) {
            probe.Step();
            if (probe.Grounded()) landing = probe.StepCount() + 1;  // the controller sees it next step
        }
    }
    // Makes room for the earliest press: with landing at 11 or later, a press 8 steps early still
    // has at least 2 steps before it.
    ASSERT_GT(landing, 10);
    struct Case {
        int stepsEarly;
        bool jumps;
    };
    // A press 4 steps early is 0.08 s old on landing and still counts; at 5 steps, 0.1 s, it has
    // expired. The button stays down in all cases, so the failing rows also show that holding it
    // does not cause a jump.
    const std::vector<Case> cases = {{0, true}, {1, true}, {4, true}, {5, false}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pressed " + std::to_string(c.stepsEarly) + " steps early");
        Rig r(FlatFloor, {0, kStandingHeight + 3.0f, 0});
        // Stops one step short of the press step, because an override is only seen by the step
        // that follows it.
        r.Step(static_cast<int>(landing - c.stepsEarly) - 1);
        r.Press();  // latched by step landing - stepsEarly
        const int64_t jumpedAt = r.StepUntilJump(20);
        if (c.jumps) {
            // The jump has to come in the first grounded step itself; a later one would mean that
            // the landing was missed.
            EXPECT_EQ(jumpedAt, landing);
        } else {
            EXPECT_EQ(jumpedAt, -1);
        }
    }
}

// Walking off a ledge: a press up to the grounded tolerance (0.1 s) after the last grounded step still jumps.
TEST(GroundedControllerTest, LateJumpAfterLeavingAnEdge) {
    auto ledge = [](TestCourse& t) { t.Floor(0.0f, -50.0f, 2.0f); };
    // Walks right until the controller no longer counts as grounded and returns the last step in
    // which it did. The rig is left one step past that, with the stick centred.
    auto walkOff = [&](Rig& r) {
        r.Step(10);
        r.Hold({1.0f, 0.0f});
        int64_t lastGrounded = -1;
        for (int i = 0; i < 200; ++i) {
            r.Step();
            // While grounded the recorded time equals the current step's time, so an older value
            // means the hero was off the ground in this step.
            if (r.controller->GetLastGroundedTime() < r.Now() - 1e-9) break;
            lastGrounded = r.StepCount();
        }
        r.Hold({0.0f, 0.0f});
        return lastGrounded;
    };
    int64_t lastGrounded = -1;
    {
        Rig probe(ledge, {0, kStandingHeight, 0});
        lastGrounded = walkOff(probe);
    }
    ASSERT_GT(lastGrounded, 0);
    struct Case {
        int stepsAfter;
        bool jumps;
    };
    // 5 steps are 0.1 s, just inside the tolerance, and 6 steps are 0.12 s, outside it.
    const std::vector<Case> cases = {{1, true}, {3, true}, {5, true}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pressed " + std::to_string(c.stepsAfter) + " steps after the edge");
        Rig r(ledge, {0, kStandingHeight, 0});
        // The press step is counted from the probe's result, so this run must leave the edge at
        // the very same step or the case would test another delay.
        ASSERT_EQ(walkOff(r), lastGrounded);
        const int64_t pressStep = lastGrounded + c.stepsAfter;
        r.Step(static_cast<int>(pressStep - r.StepCount() - 1));
        r.Press();
        r.Step();
        EXPECT_EQ(r.JumpedThisStep(), c.jumps);
        if (c.jumps) {
            // The fall since the edge is lifted to zero first, so the late jump gets its full 32.
            EXPECT_GT(r.V().y, 30.0f);
        }
    }
}

TEST(GroundedControllerTest, NoDoubleJumpWithoutAModule) {
    Rig r(FlatFloor, {0, kStandingHeight, 0});
    r.Step(10);
    r.Press();
    r.Step();
    ASSERT_TRUE(r.JumpedThisStep());
    const double firstJump = r.controller->GetLastJumpTime();
    r.Step(15);
    // The release needs a step of its own; otherwise the next press would look like the first one
    // still held.
    r.ReleaseJump();
    r.Step();
    r.Press();  // a fresh press high in the air
    // Ten steps are 0.2 s, longer than a press stays cached, so the cache must be empty
    // afterwards. The hero is still in the air all this time, so no landing can use the press.
    for (int i = 0; i < 10; ++i) {
        r.Step();
        // Compared exactly, since a stored time that nobody writes to again cannot change.
        EXPECT_EQ(r.controller->GetLastJumpTime(), firstJump);
    }
    EXPECT_FALSE(r.controller->GetJumpIsCached());
}

// Each row brings a fresh hero into one state by input and timing alone; "Side" and "Straight"
// differ by whether the stick is held.
TEST(GroundedControllerTest, EachDefaultSpriteState) {
    struct Case {
        const char* state;
        std::function<void(Rig&)> run;
    };
    const std::vector<Case> cases = {
        {"Idle", [](Rig& r) { r.Step(10); }},
        {"Run",
         [](Rig& r) {
             r.Step(10);
             r.Hold({1, 0});
             r.Step(5);
         }},
        {"JumpStraight",
         [](Rig& r) {
             r.Step(10);
             r.Press();
             r.Step(2);
         }},
        {"JumpSide",
         [](Rig& r) {
             r.Step(10);
             r.Hold({1, 0});
             r.Step(3);
             r.Press();
             r.Step(2);
         }},
        // Past the just-jumped window and still rising.
        {"FallUpStraight",
         [](Rig& r) {
             r.Step(10);
             r.Press();
             r.Step(8);
         }},
        {"FallUpSide",
         [](Rig& r) {
             r.Step(10);
             r.Hold({1, 0});
             r.Step(3);
             r.Press();
             r.Step(8);
         }},
        {"FallStraight",
         [](Rig& r) {
             r.Step(10);
             r.Press();
             // The jump step is followed by 39 steps of gravity: 32 - 39 = -7, so the hero is
             // falling and has not yet landed.
             r.Step(40);
         }},
        {"FallSide",
         [](Rig& r) {
             r.Step(10);
             r.Hold({1, 0});
             r.Step(3);
             r.Press();
             r.Step(40);
         }},
        // The rounded bottom rests on the edge, nothing straight below its centre.
        {"Dangling",
         [](Rig& r) {
             // The floor ends at x = 2, so the centre is 0.1 past it. No step follows, so the
             // state has to come from the new position alone.
             r.controller->SetPosition({2.1f, kStandingHeight, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Rig r([](TestCourse& t) { t.Floor(0.0f, -50.0f, 2.0f); }, {0, kStandingHeight, 0});
        c.run(r);
        EXPECT_EQ(r.controller->GetCurrentSpriteStateForDefault(), c.state);
    }
}

TEST(GroundedControllerTest, OnJumpPlaysOneOfTheJumpSoundsAndStopsTheSlide) {
    std::vector<AudioSource*> jumpSounds;
    // The hierarchy the hero keeps its sounds in (child 0 -> child 2 -> children 0 and 1), there when the
    // controller is linked.
    auto buildSounds = [&](GroundedCharacterController& controller) {
        auto device = std::make_unique<NullAudioDevice>();
        device->AddClip(SynthesizeClip("Jump"));
        device->AddClip(SynthesizeClip("Slide"));
        // The device needs its clips beforehand, because it is moved into the service here.
        controller.GetEngine().AddService(std::make_unique<AudioService>(std::move(device)));
        Scene& scene = controller.GetScene();
        SceneObject* body = scene.CreateObject("Body", &controller.GetSceneObject());
        // The two empty objects only take places 0 and 1, so that "Sounds" becomes child 2, where
        // the controller looks.
        scene.CreateObject("A", body);
        scene.CreateObject("B", body);
        SceneObject* sounds = scene.CreateObject("Sounds", body);
        for (const char* name : {"Jump1", "Jump2"}) {
            auto* s = scene.CreateObject(name, sounds)->AddComponent<AudioSource>();
            s->m_Clip = "Jump";
            jumpSounds.push_back(s);
        }
    };
    Rig r(FlatFloor, {0, kStandingHeight, 0}, buildSounds);
    Scene& scene = r.course.GetScene();
    auto* slide = scene.CreateObject("Slide")->AddComponent<AudioSource>();
    slide->m_Clip = "Slide";
    // A looping sound does not end by itself, so finding it stopped later must be the jump's
    // doing.
    slide->m_Loop = true;
    GroundedCharacterController::PublishSlideSound(slide);

    int calls = 0;
    // The listener is more than a counter: without one a jump plays no sound either.
    r.controller->OnJump.AddListener([&] { ++calls; });
    r.Step(10);
    slide->Play();
    r.Press();
    r.Step();
    ASSERT_TRUE(r.JumpedThisStep());
    EXPECT_EQ(calls, 1);
    // Two flags differ exactly when one is set and the other is not, whichever sound was picked.
    EXPECT_NE(jumpSounds[0]->IsPlaying(), jumpSounds[1]->IsPlaying()) << "exactly one jump sound plays";
    EXPECT_FALSE(slide->IsPlaying());
}

TEST(GroundedControllerTest, JumpWithMissingSoundLinksOrNoListener) {
    struct Case {
        const char* name;
        bool listener;
        bool soundsObject;
    };
    const std::vector<Case> cases = {
        {"listener, hierarchy without sounds: no sound, listener still called", true, false},
        {"no listener: no sound, no event", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(FlatFloor, {0, kStandingHeight, 0});
        auto device = std::make_unique<NullAudioDevice>();
        device->AddClip(SynthesizeClip("Jump"));
        r.course.GetEngine().AddService(std::make_unique<AudioService>(std::move(device)));
        Scene& scene = r.course.GetScene();
        SceneObject* body = scene.CreateObject("Body", &r.collider->GetSceneObject());
        // Stays null in the case without sounds, and the check at the end is then skipped.
        AudioSource* sound = nullptr;
        if (c.soundsObject) {
            scene.CreateObject("A", body);
            scene.CreateObject("B", body);
            SceneObject* sounds = scene.CreateObject("Sounds", body);
            sound = scene.CreateObject("Jump1", sounds)->AddComponent<AudioSource>();
            sound->m_Clip = "Jump";
        }
        int calls = 0;
        if (c.listener) r.controller->OnJump.AddListener([&] { ++calls; });
        r.Step(10);
        r.Press();
        r.Step();
        ASSERT_TRUE(r.JumpedThisStep());
        EXPECT_EQ(calls, c.listener ? 1 : 0);
        if (sound) {
            EXPECT_FALSE(sound->IsPlaying());
        }
        // The body has no child 2 in the first case, and the lookup has to notice that before
        // asking for it.
        EXPECT_FALSE(Log::Contains("out of range"));
    }
}

TEST(GroundedControllerTest, ListenersOfDestroyedComponentsAreSkipped) {
    Rig r(FlatFloor, {0, kStandingHeight, 0});
    SceneObject* dust = r.course.GetScene().CreateObject("Dust");
    auto* owner = dust->AddComponent<AudioSource>();
    int calls = 0;
    // This overload ties the listener to a component, so the call is dropped once that component
    // is gone.
    r.controller->OnJump.AddListener(*owner, [&] { ++calls; });
    EXPECT_TRUE(r.controller->OnJump.HasListeners());
    dust->Destroy();
    // Checked without a step in between: destroying the object must count at once.
    EXPECT_FALSE(r.controller->OnJump.HasListeners());
    r.Step(10);
    r.Press();
    r.Step();
    ASSERT_TRUE(r.JumpedThisStep());
    EXPECT_EQ(calls, 0);
}

TEST(GroundedControllerTest, WithoutAJumpButtonItWalksAndNeverCutsAJump) {
    // Makes sure the message checked below comes from this rig and not from an earlier test.
    Log::Clear();
    Rig r(FlatFloor, {0, kStandingHeight, 0}, {}, false);
    EXPECT_TRUE(Log::Contains("Jump input not set up in character input"));
    EXPECT_EQ(r.controller->GetJumpInput(), nullptr);
    r.Step(10);
    r.Hold({1, 0});
    r.Step(5);
    // Five steps at 1.64 give about 8.2, so walking does not depend on the missing button.
    EXPECT_GT(r.V().x, 5.0f);
    // A module's jump that allows low jumps: the absent button counts as held, so nothing is cut.
    r.controller->Jump({0.0f, 32.0f}, true, true, true);
    r.Step(3);
    // Three steps of gravity leave 32 - 3 = 29; a cut would have dropped the speed to 0.
    EXPECT_GT(r.V().y, 25.0f);
}

// A capsule turned past 90 degrees has its right axis against world right; a full push still walks the way
// the stick points.
TEST(GroundedControllerTest, DirectedInputKeepsItsSideWithATurnedCapsule) {
    Rig r(FlatFloor, {0, kStandingHeight, 0});
    r.Step(5);
    r.Hold({1.0f, 0.0f});
    r.Step(1);
    // Turned after the step that read the stick, so the query below combines the stored input with
    // the new right axis.
    r.collider->GetSceneObject().SetRotation(Quat::AngleAxis(180.0f, Vec3::Up()));
    // Without this the test could pass on a capsule that is not turned at all.
    ASSERT_LT(r.collider->GetSceneObject().GetRight().x, 0.0f);
    const Vec2 d = r.controller->GetDirectedInputMovement();
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

std::string WriteScene(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(path) << text;
    return path;
}

// From a scene file: the input binds itself with its default table, and the jump sounds are found in the
// hero's hierarchy (left out) or taken as given (an explicit list, even an empty one).
TEST(GroundedControllerScene, LoadsWithDefaultInputsAndResolvesItsJumpSounds) {
    struct Case {
        const char* name;
        // Spliced into the controller's JSON after its last field, hence the leading comma in the
        // non-empty ones.
        const char* soundsField;
        int expectedSounds;  // resolved sources that play
    };
    const std::vector<Case> cases = {
        {"left out: the hierarchy's two sounds", "", 2},
        {"given: only the listed one", R"(, "m_JumpSounds": [{"ref": "j2", "component": "AudioSource"}])", 1},
        {"given empty: none", R"(, "m_JumpSounds": [])", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller refers to a collider listed after it, so references must be resolved once
        // all components exist. "c0" and "c1" fill the places before "sounds".
        const std::string path = WriteScene("grounded_scene.json", std::string(R"({"name": "s", "objects": [
            {"id": "floor", "position": [0, -0.5, 0], "scale": [40, 1, 4], "colliders": [{"shape": "box"}]},
            {"id": "hero", "name": "Hero", "tag": "Player", "position": [0, 1.0, 0], "components": [
                {"type": "PlayerInput"},
                {"type": "GroundedCharacterController",
                 "m_ControlledCollider": {"ref": "hero", "component": "ControlledCapsuleCollider"})") +
                                                                       c.soundsField + R"(},
                {"type": "ControlledCapsuleCollider"}]},
            {"id": "body", "parent": "hero"},
            {"id": "c0", "parent": "body"}, {"id": "c1", "parent": "body"},
            {"id": "sounds", "parent": "body"},
            {"id": "j1", "parent": "sounds", "components": [{"type": "AudioSource", "m_Clip": "Jump"}]},
            {"id": "j2", "parent": "sounds", "components": [{"type": "AudioSource", "m_Clip": "Jump"}]}]})");
        Engine engine;
        auto device = std::make_unique<NullAudioDevice>();
        device->AddClip(SynthesizeClip("Jump"));
        engine.AddService(std::make_unique<AudioService>(std::move(device)));
        UseSceneFiles(engine);
        Log::Clear();
        ASSERT_TRUE(engine.LoadSceneFile(path));
        // The streamed text is evaluated only if the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front().text;
        auto* controller =
            engine.GetActiveScene().FindObject("Hero")->GetComponent<GroundedCharacterController>();
        ASSERT_NE(controller->GetJumpInput(), nullptr);
        // A listener that does nothing is enough, and it is needed, because the sounds play only
        // when someone listens.
        controller->OnJump.AddListener([] {});
        engine.RunFixedStep();
        int played = 0;
        for (int i = 0; i < 40; ++i) {
            controller->Jump({0.0f, 1.0f}, true, false, false);  // sounds are picked at random: try often
            for (auto* s : engine.GetActiveScene().FindComponents<AudioSource>()) {
                // Collects which sources were heard as bits: "j1" is 1 and "j2" is 2, so hearing
                // both gives 3 and a count of 2.
                if (s->IsPlaying()) played |= 1 << (s->GetSceneObject().GetFileId() == "j1" ? 0 : 1);
                // Stopped after each jump, or an earlier pick would still be playing and be
                // counted again.
                s->Stop();
            }
        }
        EXPECT_EQ(std::popcount(static_cast<unsigned>(played)), c.expectedSounds);
    }
}

TEST(GroundedControllerScene, WithoutAColliderNothingMovesAndNothingBreaks) {
    Engine engine;
    Log::SetEchoToStderr(false);
    Log::Clear();
    SceneObject* o = engine.GetActiveScene().CreateObject("Hero");
    // Initialised at once, with no chance to link a collider first, so the error is logged here.
    auto* controller = o->AddComponent<GroundedCharacterController>();
    EXPECT_TRUE(Log::Contains("Controlled collider not set up"));
    engine.RunFixedStep();
    EXPECT_EQ(controller->GetCurrentSpriteStateForDefault(), "Idle");
    // With no collider the hero counts as airborne: gravity points straight down, and there is no
    // ground to give friction.
    EXPECT_EQ(controller->GetGravity(), Vec2(0.0f, -50.0f));
    EXPECT_EQ(controller->GetFriction({3.0f, 0.0f}, 8.0f), Vec2());
    EXPECT_FALSE(controller->TryDefaultJump());
    // These two calls return nothing to check; the test is that they cope without a collider.
    controller->UpdateJumpCut();
    controller->TryAligningWithGround();
}

// A module that starts from the hero's settings gets the hero's tunables: the air push in the air.
TEST(GroundedControllerScene, MotionSettingsAreTheControllersTunables) {
    // The values differ from the defaults and mostly from each other, so a field copied into the
    // wrong setting shows up.
    Engine engine;
    Log::SetEchoToStderr(false);
    auto* c = engine.GetActiveScene().CreateObject("Hero")->AddComponent<GroundedCharacterController>();
    c->m_WalkForce = 70.0f;
    c->m_WalkForceApplyLimit = 11.0f;
    c->m_AirControl = 0.5f;
    c->m_AirForceApplyLimit = 13.0f;
    c->m_DragConstant = 0.2f;
    c->m_StoppingForce = 60.0f;
    c->m_ApplyStoppingForceWhenActivelyBraking = false;
    c->m_FrictionConstant = 3.0f;
    c->m_Gravity = 40.0f;
    c->m_ApplyGravityOnGround = false;
    c->m_ApplyGravityIntoGroundNormal = true;
    c->m_JumpVelocity = 25.0f;
    c->m_JumpAlignedToGroundFactor = 0.25f;
    c->m_HorizontalJumpBoostFactor = 0.75f;
    c->m_ResetVerticalSpeedOnJumpIfMovingDown = false;
    c->m_JumpCutVelocity = 4.0f;
    c->m_MinAllowedJumpCutVelocity = 20.0f;

    // The sample passed in decides between the ground and air tunables; this controller has no
    // collider to ask.
    const motion::WalkSettings ground = c->GetWalkSettings({true, Vec2::Up()});
    EXPECT_EQ(ground.m_Push.m_Force, 70.0f);
    EXPECT_EQ(ground.m_Push.m_ApplyLimit, 11.0f);
    const motion::WalkSettings air = c->GetWalkSettings({false, Vec2::Up()});
    // 70 * 0.5 = 35, and the air limit is a tunable of its own, not the ground limit scaled.
    EXPECT_EQ(air.m_Push.m_Force, 35.0f);
    EXPECT_EQ(air.m_Push.m_ApplyLimit, 13.0f);
    EXPECT_EQ(ground.m_Drag, 0.2f);
    EXPECT_EQ(ground.m_Brake.m_Deceleration, 60.0f);
    EXPECT_FALSE(ground.m_Brake.m_WhenActivelyBraking);
    EXPECT_EQ(ground.m_Friction, 3.0f);
    EXPECT_EQ(ground.m_Gravity.m_Gravity, 40.0f);
    EXPECT_FALSE(ground.m_Gravity.m_ApplyOnGround);
    EXPECT_TRUE(ground.m_Gravity.m_IntoGroundNormal);
    const motion::JumpSettings jump = c->GetJumpSettings();
    EXPECT_EQ(jump.m_JumpVelocity, 25.0f);
    EXPECT_EQ(jump.m_AlignedToGroundFactor, 0.25f);
    EXPECT_EQ(jump.m_HorizontalBoostFactor, 0.75f);
    EXPECT_FALSE(jump.m_ResetVerticalSpeedIfMovingDown);
    EXPECT_EQ(c->GetJumpCutSettings().m_CutVelocity, 4.0f);
    EXPECT_EQ(c->GetJumpCutSettings().m_MinAllowedCutVelocity, 20.0f);
    // No input bound: no push, and the absent jump button counts as held (it never cuts a jump).
    EXPECT_EQ(c->GetMotionInput().m_Move, Vec2());
    EXPECT_TRUE(c->GetMotionInput().m_JumpHeld);
}

}  // namespace
}  // namespace velmar
