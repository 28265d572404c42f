// Plane changes: the launch volume's arc to its goal, what interrupts a flight, and the teleport volume that
// acts on the press of "TeleportEnter".
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/hero_parts.hpp"
#include "level/plane_launch_trigger.hpp"
#include "level/plane_teleport_trigger.hpp"
#include "level/ride_rig.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"

namespace velmar {
namespace {

using test::RideRig;

constexpr float kDt = 0.02f;

int CountLines(const std::string& text) {
    int n = 0;
    for (const LogLine& l : Log::Lines()) n += l.text == text;
    return n;
}

template <class T>
T* AddVolume(test::TestCourse& course, const std::string& name, Vec3 centre, Vec3 size,
             const std::function<void(T&)>& a_Configure) {
    SceneObject& o = course.Trigger(centre, size, name);
    auto* t = static_cast<T*>(o.AttachComponentUninitialised(std::make_unique<T>()));
    a_Configure(t[0]);
    course.GetScene().ActivateLoadedComponents();
    return t;
}

struct LaunchRig {
    LaunchRig() : rig([](test::TestCourse& course) { course.Floor(0.0f, -50.0f, 50.0f); }) {
        rig.Start({0, 0, 0});
        rig.Hold(10);
    }
    SceneObject* Goal(Vec3 at) {
        SceneObject* g = rig.course.GetScene().CreateObject("Goal");
        g->SetPosition(at);
        return g;
    }
    PlaneLaunchTrigger* Launcher(Vec3 centre, SceneObject* goal, float duration, float height,
                                 bool resetVelocity = false) {
        return AddVolume<PlaneLaunchTrigger>(rig.course, "Launch", centre, {1, 4, 4},
                                             [&](PlaneLaunchTrigger& t) {
                                                 t.m_Goal = goal;
                                                 t.m_Duration = duration;
                                                 t.m_LaunchHeight = height;
                                                 t.m_ResetVelocityAfterLaunch = resetVelocity;
                                             });
    }
    // Walks the hero into a volume at a_X; true once a launch has started (at most 60 steps).
    bool WalkInto(PlaneLaunchTrigger* t) {
        rig.Move({1, 0});
        const int steps = rig.StepUntil([&] { return t->IsLaunching(); }, 60);
        rig.Move({0, 0});
        return steps >= 0;
    }
    RideRig rig;
};

TEST(PlaneLaunchTrigger, FliesAHalfSineArcToItsGoalAndEndsExactlyThere) {
    for (const float height : {0.0f, 6.0f}) {
        SCOPED_TRACE(height);
        LaunchRig l;
        SceneObject* goal = l.Goal({12, 5, 6});
        PlaneLaunchTrigger* t = l.Launcher({3, 2, 0}, goal, 1.0f, height);
        ASSERT_TRUE(l.WalkInto(t));
        EXPECT_TRUE(l.rig.controller->IsMovementLocked());
        const Vec3 start = l.rig.P();
        const Vec3 mid = start + (goal->GetPosition() - start) * 0.5f;
        l.rig.Step(25);  // t = 0.5: the top of the arc above the middle of the line
        EXPECT_NEAR(l.rig.P().x, mid.x, 1e-3f);
        EXPECT_NEAR(l.rig.P().y, mid.y + height, 1e-3f);
        EXPECT_NEAR(l.rig.P().z, mid.z, 1e-3f);
        l.rig.Move({-1, 0});  // input does nothing in flight
        l.rig.Step(10);
        const float along = static_cast<float>(35) * kDt;
        EXPECT_NEAR(l.rig.P().x, start.x + (goal->GetPosition().x - start.x) * along, 1e-3f);
        l.rig.Move({0, 0});
        const int rest = l.rig.StepUntil([&] { return !t->IsLaunching(); }, 20);
        EXPECT_GE(rest, 14);
        EXPECT_LE(rest, 16);
        // The flight ended at the goal itself, and in the same step the unlocked hero made its own move from
        // there.
        const Vec3 moved = l.rig.P() - goal->GetPosition();
        EXPECT_NEAR(moved.x, l.rig.V().x * kDt, 1e-4f);
        EXPECT_NEAR(moved.y, l.rig.V().y * kDt, 1e-4f);
        EXPECT_EQ(moved.z, 0.0f);
        EXPECT_FALSE(l.rig.controller->IsMovementLocked());
    }
}

TEST(PlaneLaunchTrigger, KeepsOrClearsTheVelocityOnLanding) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        LaunchRig l;
        PlaneLaunchTrigger* t = l.Launcher({3, 2, 0}, l.Goal({10, 1, 4}), 0.4f, 2.0f, reset);
        ASSERT_TRUE(l.WalkInto(t));
        const Vec2 before = l.rig.V();
        ASSERT_GT(before.x, 1.0f);
        l.rig.StepUntil([&] { return !t->IsLaunching(); }, 40);
        // The landing step's own move adds one step of gravity (and no friction: it lands in the air).
        EXPECT_EQ(l.rig.V().x, reset ? 0.0f : before.x);
        EXPECT_NEAR(l.rig.V().y, (reset ? 0.0f : before.y) - 50.0f * kDt, 1e-4f);
    }
}

// A flight that ends inside another launch volume lands there: entries during a flight start nothing, so two
// volumes with goals in each other cannot throw the hero back and forth. Walking out and in again launches.
TEST(PlaneLaunchTrigger, AGoalInsideAnotherLaunchVolumeLandsWithoutBeingThrownOn) {
    LaunchRig l;
    SceneObject* backGoal = l.Goal({20, 1, 6});
    SceneObject* frontGoal = l.Goal({3, 1, 0});
    PlaneLaunchTrigger* front = l.Launcher({3, 2, 0}, backGoal, 0.6f, 4.0f);
    // The back volume around the front's goal, throwing back to the front volume.
    PlaneLaunchTrigger* back = AddVolume<PlaneLaunchTrigger>(l.rig.course, "Back", {20, 2, 6}, {3, 4, 4},
                                                             [&](PlaneLaunchTrigger& t) {
                                                                 t.m_Goal = frontGoal;
                                                                 t.m_Duration = 0.6f;
                                                                 t.m_LaunchHeight = 4.0f;
                                                             });
    ASSERT_TRUE(l.WalkInto(front));
    ASSERT_GE(l.rig.StepUntil([&] { return !front->IsLaunching(); }, 60), 0);
    l.rig.Step(30);
    EXPECT_FALSE(back->IsLaunching());
    EXPECT_NEAR(l.rig.P().z, 6.0f, 1e-4f) << "stays in the back plane";
    // The back plane needs its own floor to walk out on; lift the hero out of the volume and drop it back.
    l.rig.Place({20, 6, 6});
    l.rig.Step(2);
    l.rig.Place({20, 0.02f, 6});
    EXPECT_TRUE(l.rig.StepUntil([&] { return back->IsLaunching(); }, 5) >= 0);
}

// A death mid-flight ends the flight where the hero died (its controller is switched off); a respawn (the
// hero spawned elsewhere) ends it too. Neither leaves the hero locked, and nothing pulls it to the goal
// later.
TEST(PlaneLaunchTrigger, ADeathOrARespawnMidFlightEndsTheFlightWhereItIs) {
    for (const bool death : {true, false}) {
        SCOPED_TRACE(death ? "death" : "respawn");
        LaunchRig l;
        SceneObject* goal = l.Goal({15, 3, 6});
        PlaneLaunchTrigger* t = l.Launcher({3, 2, 0}, goal, 1.0f, 5.0f);
        ASSERT_TRUE(l.WalkInto(t));
        l.rig.Step(20);
        if (death) {
            SetHeroControlEnabled(*l.rig.hero, false);
            const Vec3 at = l.rig.P();
            l.rig.Step(60);
            EXPECT_FALSE(t->IsLaunching());
            EXPECT_EQ(l.rig.P(), at) << "left where it died";
            SpawnHeroAt(*l.rig.hero, {-5, 1, 0});
            SetHeroControlEnabled(*l.rig.hero, true);
        } else {
            SpawnHeroAt(*l.rig.hero, {-5, 1, 0});
        }
        l.rig.Step(60);
        EXPECT_FALSE(t->IsLaunching());
        EXPECT_FALSE(l.rig.controller->IsMovementLocked());
        EXPECT_NEAR(l.rig.P().x, -5.0f, 1e-3f);
        EXPECT_NEAR(l.rig.P().z, 0.0f, 1e-4f);
        EXPECT_TRUE(l.rig.collider->IsGrounded());
    }
}

TEST(PlaneLaunchTrigger, WithoutAGoalItSaysSoAndLocksNothing) {
    LaunchRig l;
    PlaneLaunchTrigger* t = l.Launcher({3, 2, 0}, nullptr, 1.0f, 5.0f);
    l.rig.Move({1, 0});
    l.rig.Step(30);
    EXPECT_FALSE(t->IsLaunching());
    EXPECT_FALSE(l.rig.controller->IsMovementLocked());
    EXPECT_GT(l.rig.P().x, 4.0f) << "walked through";
    EXPECT_EQ(CountLines("Goal of PlaneLaunchTrigger is not assigned. Can't launch"), 1);
}

// ---- teleport -------------------------------------------------------------------------------------

struct TeleportRig : LaunchRig {
    PlaneTeleportTrigger* Door(SceneObject* goal, bool resetVelocity = false) {
        return AddVolume<PlaneTeleportTrigger>(rig.course, "Door", {4, 2, 0}, {3, 4, 4},
                                               [&](PlaneTeleportTrigger& t) {
                                                   t.m_Goal = goal;
                                                   t.m_ResetVelocityAfterTeleport = resetVelocity;
                                               });
    }
};

TEST(PlaneTeleportTrigger, TeleportsOnThePressInsideWithTheGoalsRotation) {
    TeleportRig r;
    SceneObject* goal = r.Goal({30, 1, 6});
    // The capsule keeps facing +z, so a goal's turn shows in its up axis.
    goal->SetRotation(Quat::AngleAxis(30.0f, Vec3::Forward()));
    r.Door(goal);
    // Held since before coming in: no press inside, no teleport.
    r.rig.Button("TeleportEnter", true);
    r.rig.Place({0, 0, 0});
    r.rig.Step(3);
    r.rig.Place({4, 0, 0});
    r.rig.Step(20);
    ASSERT_NEAR(r.rig.P().x, 4.0f, 1e-3f);
    EXPECT_NEAR(r.rig.P().z, 0.0f, 1e-4f);
    r.rig.Button("TeleportEnter", false);
    r.rig.Step(2);
    r.rig.Tap("TeleportEnter");
    EXPECT_EQ(r.rig.P(), goal->GetPosition());
    EXPECT_NEAR(Angle(r.rig.collider->GetUpDirection(), goal->GetUp()), 0.0f, 1e-2f);
}

TEST(PlaneTeleportTrigger, ClearsTheVelocityWhenAskedAndNeedsAGoal) {
    for (const bool reset : {false, true}) {
        TeleportRig r;
        SceneObject* goal = r.Goal({30, 1, 6});
        r.Door(goal, reset);
        r.rig.Place({4, 0, 0});
        r.rig.Step(3);
        r.rig.collider->m_Velocity = {5, 0};
        r.rig.Tap("TeleportEnter");
        EXPECT_EQ(r.rig.P(), goal->GetPosition());
        if (reset) {
            EXPECT_EQ(r.rig.V(), Vec2::Zero());
        } else {
            EXPECT_GT(r.rig.V().x, 1.0f) << "kept (what the step's braking left of it)";
        }
    }
    TeleportRig r;
    r.Door(nullptr);
    r.rig.Place({4, 0, 0});
    r.rig.Step(3);
    r.rig.Tap("TeleportEnter");
    EXPECT_NEAR(r.rig.P().x, 4.0f, 0.1f);
    EXPECT_EQ(CountLines("Goal of PlaneTeleportTrigger is not assigned. Can't teleport"), 1);
}

// "TeleportEnter" that is not a button reads as not pressed (said once), not as an error every step.
TEST(PlaneTeleportTrigger, ATeleportEnterThatIsNotAButtonReadsAsNotPressed) {
    TeleportRig r;
    for (InputElement& e : r.rig.input->m_Inputs) {
        if (e.m_Name == "TeleportEnter") {
            e.m_InputType = InputType::Direction;
            e.m_HorizontalAxisName = "Horizontal";
            e.m_VerticalAxisName = "Vertical";
        }
    }
    SceneObject* goal = r.Goal({30, 1, 6});
    r.Door(goal);
    r.rig.Place({4, 0, 0});
    Log::Clear();
    r.rig.Step(30);
    EXPECT_NEAR(r.rig.P().x, 4.0f, 0.1f);
    int lines = 0;
    for (const LogLine& line : Log::Lines()) lines += line.level != LogLevel::Info;
    EXPECT_EQ(lines, 1);
}

// Volumes in a scene without a character ignore whatever enters them.
TEST(PlaneTriggers, WithoutACharacterTheyIgnoreTheirEvents) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    test::TestCourse course;
    SceneObject* goal = course.GetScene().CreateObject("Goal");
    auto* launch =
        AddVolume<PlaneLaunchTrigger>(course, "Launch", {0, 0, 0}, {2, 2, 2}, [&](PlaneLaunchTrigger& t) {
            t.m_Goal = goal;
            t.m_Duration = 1.0f;
        });
    auto* door = AddVolume<PlaneTeleportTrigger>(course, "Door", {0, 0, 0}, {2, 2, 2},
                                                 [&](PlaneTeleportTrigger& t) { t.m_Goal = goal; });
    ControlledCapsuleCollider& body = course.AddHero({0, 0, 0});  // a body without a character controller
    course.Step(3);
    launch->OnEntered(body.GetSceneObject());
    door->TryTeleport(body.GetSceneObject());
    course.Step(3);
    EXPECT_FALSE(launch->IsLaunching());
    EXPECT_EQ(body.GetSceneObject().GetPosition(), Vec3(0, 0, 0));
    int warnings = 0;
    for (const LogLine& line : Log::Lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 2) << "one for each volume, when it was made";
}

}  // namespace
}  // namespace velmar
