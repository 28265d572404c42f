// Riding ropes: catching one in reach on the way down, the pull along it, letting go near its end, jumping
// and dropping off, ropes on moving anchors, and ropes that go away or break during a ride.
#include "abilities/zipline_module.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "level/ride_rig.hpp"
#include "level/zipline.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

using test::AddRope;
using test::RideRig;

constexpr float kDt = 0.02f;
// The hero's capsule: its up centre is this far above its middle, its down centre as far below.
constexpr float kCentreOffset = 0.75f;

struct Rider {
    RideRig rig;
    ZiplineModule* module = nullptr;
    explicit Rider(const std::function<void(test::TestCourse&)>& a_Build) : rig(a_Build) {
        rig.AddZiplineModule();
    }
    // Starts the hero with its head (its up centre) at a_Head once the start-up windows (the rope cool-down
    // from time 0, the fresh controller's last jump) have passed.
    void StartHeadAt(Vec3 a_Head) {
        rig.Start({0, -30, 0});
        rig.Hold(20);
        module = rig.Module<ZiplineModule>("Zipline");
        PlaceHeadAt(a_Head);
    }
    void PlaceHeadAt(Vec3 a_Head) { rig.Place(a_Head - Vec3{0, kCentreOffset * 2.0f + 0.25f, 0}); }
    Vec3 Head() const { return rig.collider->GetUpCenter(false); }
    Vec3 FeetCentre() const { return rig.collider->GetDownCenter(false); }
    bool Riding() const { return rig.Running() == "Zipline"; }
    float Speed() const { return rig.V().Length(); }
};

// A rope's end is caught by a head that comes within the reach (0.5) of it.
TEST(ZiplineModule, CatchesARopeWithinReachOnTheWayDown) {
    struct Case {
        float besideEnd;
        bool caught;
    };
    for (const Case& c : {Case{0.3f, true}, Case{0.45f, true}, Case{0.6f, false}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.besideEnd);
        Zipline* rope = nullptr;
        Rider r([&](test::TestCourse& course) {
            course.Floor(-20.0f);
            rope = &AddRope(course, {-6, 5, 0}, {0, 5, 0});
        });
        r.StartHeadAt({c.besideEnd, 8, 0});
        const int steps = r.rig.StepUntil([&] { return r.Riding(); }, 60);
        EXPECT_EQ(steps >= 0, c.caught);
        if (c.caught) {
            EXPECT_NEAR(Distance(r.Head(), rope->GetClosestPointOnZipline(r.Head())), 0.0f, 1e-3f)
                << "held exactly on the rope";
            EXPECT_EQ(r.rig.controller->GetCurrentSpriteState(), "Zipline");
        }
    }
}

TEST(ZiplineModule, ARisingHeroPassesThroughARopeAndCatchesItComingDown) {
    Rider r([](test::TestCourse& course) {
        course.Floor(0.0f);
        AddRope(course, {-5, 5, 0}, {5, 5, 0});
    });
    r.StartHeadAt({0, 1.75f, 0});
    r.rig.Step(2);
    r.rig.controller->LaunchCharacter({0, 20}, true);
    bool above = false;
    const int steps = r.rig.StepUntil(
        [&] {
            if (r.Head().y > 5.2f) above = true;
            EXPECT_FALSE(r.Riding() && r.rig.V().y > 0.0f) << "caught while rising";
            return r.Riding();
        },
        120);
    ASSERT_GE(steps, 0);
    EXPECT_TRUE(above) << "the head went up through the rope first";
}

TEST(ZiplineModule, TheNearerRopeByAttachPointWinsAndASkateLineWinsATie) {
    struct Case {
        float hangAbove;   // the hanging rope above the head
        float skateBelow;  // the skate line below the feet' centre
        bool skate;
    };
    for (const Case& c : {Case{0.2f, 0.3f, false}, Case{0.3f, 0.2f, true}, Case{0.25f, 0.25f, true}}) {
        SCOPED_TRACE(std::to_string(c.hangAbove) + " / " + std::to_string(c.skateBelow));
        const Vec3 head{0, 10, 0};
        const Vec3 feet = head - Vec3{0, 2.0f * kCentreOffset, 0};
        Zipline* hang = nullptr;
        Zipline* skate = nullptr;
        Rider r([&](test::TestCourse& course) {
            hang = &AddRope(course, head + Vec3{-4, c.hangAbove, 0}, head + Vec3{4, c.hangAbove, 0});
            skate =
                &AddRope(course, feet + Vec3{-4, -c.skateBelow, 0}, feet + Vec3{4, -c.skateBelow, 0}, true);
        });
        r.StartHeadAt(head);
        EXPECT_EQ(r.module->FindZipline(), c.skate ? skate : hang);
    }
}

// Along the rope the rider gains the downhill or uphill acceleration each step while below the top speed,
// and loses the deceleration each step at or above it, whatever the slope.
TEST(ZiplineModule, AcceleratesDownhillOrUphillUpToItsTopSpeed) {
    const Vec3 a1{0, 30, 0}, a2{60, 0, 0};  // falling to the right
    const Vec3 down = (a2 - a1).Normalized();
    struct Case {
        const char* name;
        Vec2 velocity;    // at the catch
        float firstGain;  // speed added per step while below the top speed
        Vec3 travel;      // the direction of travel
    };
    const std::vector<Case> cases = {
        {"caught falling: downhill", {0, -10}, 25.0f * kDt, down},
        {"caught at rest: uphill, to anchor 1", {0, 0}, 6.0f * kDt, -down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rider r([&](test::TestCourse& course) { AddRope(course, a1, a2); });
        r.StartHeadAt(a1 + (a2 - a1) * 0.5f);
        r.rig.collider->m_Velocity = c.velocity;
        r.rig.Step();
        ASSERT_TRUE(r.Riding());
        float speed = r.Speed();
        Vec3 head = r.Head();
        for (int i = 0; i < 10; ++i) {
            r.rig.Step();
            ASSERT_TRUE(r.Riding());
            EXPECT_NEAR(r.Speed() - speed, c.firstGain, 1e-3f) << "step " << i;
            EXPECT_GT(Dot(r.Head() - head, c.travel), 0.0f);
            speed = r.Speed();
            head = r.Head();
        }
    }
    // Over the top speed: the deceleration every step, downhill too.
    Rider r([&](test::TestCourse& course) { AddRope(course, a1, a2); });
    r.StartHeadAt(a1 + (a2 - a1) * 0.1f);
    r.rig.collider->m_Velocity = (down * 30.0f).XY();
    r.rig.Step();
    float speed = r.Speed();
    for (int i = 0; i < 5; ++i) {
        r.rig.Step();
        EXPECT_NEAR(r.Speed() - speed, -20.0f * kDt, 1e-3f);
        speed = r.Speed();
    }
    // Below the top speed again, it gains the downhill acceleration.
    ASSERT_GE(r.rig.StepUntil([&] { return r.Speed() < 22.0f; }, 100), 0);
    speed = r.Speed();
    r.rig.Step();
    EXPECT_NEAR(r.Speed() - speed, 25.0f * kDt, 1e-3f);
}

TEST(ZiplineModule, LetsGoOnTheFirstStepWithinTheLetGoDistanceOfTheEndItTravelsTo) {
    Rider r([](test::TestCourse& course) {
        course.Floor(0.0f);
        AddRope(course, {0, 6, 0}, {10, 6, 0}, false, 0.5f);
    });
    r.StartHeadAt({4, 6, 0});  // at rest: travels towards anchor 1
    float last = r.Head().x;
    const int steps = r.rig.StepUntil(
        [&] {
            if (r.Riding()) last = r.Head().x;
            return !r.Riding();
        },
        200);
    ASSERT_GT(steps, 1);
    EXPECT_GE(last, 0.5f) << "still riding while at least the let-go distance away";
    EXPECT_LT(r.Head().x, 0.5f) << "let go on the step it came nearer";
    EXPECT_NEAR(r.Head().y, 6.0f, 1e-3f);
    EXPECT_NEAR(r.module->GetLastZiplineClimbTime(), r.rig.Now(), 1e-9) << "the cool-down starts";
    r.rig.Step(10);
    EXPECT_FALSE(r.Riding()) << "falls away from the rope";
    EXPECT_LT(r.Head().y, 5.5f);
}

TEST(ZiplineModule, AJumpOffKeepsTheHorizontalSpeedAndTheCoolDownKeepsItOffTheRope) {
    Rider r([](test::TestCourse& course) { AddRope(course, {-30, 8, 0}, {30, 8, 0}); });
    r.StartHeadAt({20, 8, 0});
    r.rig.Step(20);  // riding left
    ASSERT_TRUE(r.Riding());
    const float vx = r.rig.V().x;
    ASSERT_LT(vx, -5.0f);
    r.rig.Tap("Jump");
    EXPECT_FALSE(r.Riding());
    EXPECT_NEAR(r.rig.V().x, vx, 1e-4f);
    EXPECT_NEAR(r.rig.V().y, 32.0f, 1e-4f);
    EXPECT_NEAR(r.module->GetLastZiplineClimbTime(), r.rig.Now(), 1e-9);
    // It rises through and above the rope, and catches it again only on the way down.
    const int back = r.rig.StepUntil([&] { return r.Riding(); }, 200);
    ASSERT_GT(back, 0);
    EXPECT_LE(r.rig.V().y, 0.0f);
}

TEST(ZiplineModule, DownOrTheReleaseButtonDropsTheRider) {
    for (const bool useButton : {true, false}) {
        SCOPED_TRACE(useButton ? "ClimbRelease" : "down");
        Rider r([](test::TestCourse& course) { AddRope(course, {-30, 8, 0}, {30, 8, 0}); });
        r.StartHeadAt({0, 8, 0});
        r.rig.Step(5);
        ASSERT_TRUE(r.Riding());
        if (useButton) {
            r.rig.Button("ClimbRelease", true);
        } else {
            r.rig.Move({0, -1});
        }
        r.rig.Step();
        EXPECT_FALSE(r.Riding());
        r.rig.Step(20);
        EXPECT_FALSE(r.Riding()) << "not caught again while the release is held";
        EXPECT_LT(r.Head().y, 6.0f);
    }
}

// A rope on moving anchors carries its rider: the ride along it is the one a still rope gives, and the rider
// stays exactly on it.
TEST(ZiplineModule, ARopeOnAMovingThingCarriesItsRider) {
    auto ride = [](bool moving) {
        SceneObject* lift = nullptr;
        Zipline* rope = nullptr;
        Rider r([&](test::TestCourse& course) {
            lift = course.GetScene().CreateObject("Lift");
            rope = &AddRope(course, {-10, 8, 0}, {10, 6, 0}, false, 0.5f, lift);
        });
        r.StartHeadAt({4, 6.8f, 0});
        std::vector<float> along;
        for (int i = 0; i < 40; ++i) {
            if (moving) lift->SetPosition(lift->GetPosition() + Vec3{0.05f, 0.08f, 0});
            r.rig.Step();
            EXPECT_TRUE(r.Riding()) << i;
            EXPECT_NEAR(rope->GetDistToClosestPointOnZipline(r.Head()), 0.0f, 1e-3f) << i;
            along.push_back(Dot(r.Head() - rope->GetAnchor1Position(), rope->GetLinearNLine()));
        }
        return along;
    };
    const std::vector<float> still = ride(false);
    const std::vector<float> carried = ride(true);
    // The first catch is made on the moved rope, a little further along it: compare the rides from there.
    for (size_t i = 0; i < still.size(); ++i)
        EXPECT_NEAR(carried[i] - carried[0], still[i] - still[0], 1e-3f) << i;
}

// The rope goes away between two steps: the next selection ends the ride and the hero falls on with the
// speed it had, instead of hanging in the air.
TEST(ZiplineModule, ARopeDestroyedBetweenStepsEndsTheRideKeepingTheSpeed) {
    Zipline* rope = nullptr;
    Rider r([&](test::TestCourse& course) { rope = &AddRope(course, {-30, 8, 0}, {30, 8, 0}); });
    r.StartHeadAt({20, 8, 0});
    r.rig.Step(20);
    ASSERT_TRUE(r.Riding());
    const Vec2 v = r.rig.V();
    const Vec3 at = r.rig.P();
    rope->GetSceneObject().Destroy();
    r.rig.Step();
    EXPECT_FALSE(r.Riding());
    EXPECT_NEAR(r.rig.V().x, v.x, 1e-4f);
    EXPECT_NEAR(r.rig.V().y, v.y - 50.0f * kDt, 1e-3f);
    EXPECT_NEAR(r.rig.P().x, at.x + v.x * kDt, 1e-3f);
}

// The rope goes away inside the ride's own step: the rider takes another rope in reach as a start would,
// and without one moves on with its speed and is let go by the next selection.
TEST(ZiplineModule, ARopeDestroyedDuringTheRideStepIsReplacedOrLetGo) {
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "another rope in reach" : "no other rope");
        Zipline* rope = nullptr;
        Zipline* other = nullptr;
        Rider r([&](test::TestCourse& course) {
            rope = &AddRope(course, {-30, 8, 0}, {30, 8, 0});
            if (second) other = &AddRope(course, {-30, 8.2f, 0}, {30, 8.2f, 0});
        });
        r.StartHeadAt({20, 8, 0});
        r.rig.Step(20);
        ASSERT_TRUE(r.Riding());
        ASSERT_EQ(r.module->GetCurrentZipline(), rope);
        const Vec2 v = r.rig.V();
        const Vec3 at = r.rig.P();
        rope->GetSceneObject().Destroy();
        r.module->FixedUpdateModule();
        if (second) {
            EXPECT_EQ(r.module->GetCurrentZipline(), other);
            EXPECT_NEAR(r.Head().y, 8.2f, 1e-3f);
            r.rig.Step();
            EXPECT_TRUE(r.Riding());
        } else {
            EXPECT_EQ(r.module->GetCurrentZipline(), nullptr);
            EXPECT_NEAR(r.rig.P().x, at.x + v.x * kDt, 1e-3f) << "moved on instead of freezing";
            r.rig.Step();
            EXPECT_FALSE(r.Riding());
        }
    }
}

// A rope that loses an anchor or its carrying object is not held, not found and carries nobody.
TEST(ZiplineModule, ARopeMissingAnAnchorOrItsCarrierIsIgnored) {
    for (const bool anchor : {true, false}) {
        SCOPED_TRACE(anchor ? "anchor" : "carrier");
        Zipline* rope = nullptr;
        Rider r([&](test::TestCourse& course) { rope = &AddRope(course, {-30, 8, 0}, {30, 8, 0}); });
        r.StartHeadAt({20, 8, 0});
        r.rig.Step(10);
        ASSERT_TRUE(r.Riding());
        ASSERT_EQ(r.rig.collider->GetColPointCount(), 1);
        (anchor ? rope->m_Anchor1 : rope->m_ColPointTransform).Get()->Destroy();
        r.rig.Step();
        EXPECT_FALSE(r.Riding());
        EXPECT_EQ(r.rig.collider->GetColPointCount(), 0);
        r.PlaceHeadAt({0, 8, 0});
        r.rig.Step();
        EXPECT_EQ(r.module->FindZipline(), nullptr);
        EXPECT_FALSE(r.Riding());
    }
}

// Geometry across the rope stops the rider dead whenever the next step would reach it; it stays on the rope,
// creeps up to the block in ever shorter hops (each ends before a step would touch it, so no speed builds
// up), never passes it, and can still drop off.
TEST(ZiplineModule, ARiderStoppedByGeometryStaysOnTheRopeInFrontOfIt) {
    Rider r([](test::TestCourse& course) {
        AddRope(course, {-30, 8, 0}, {30, 8, 0});
        course.Box({10, 6, 0}, {1, 6, 4});
    });
    r.StartHeadAt({25, 8, 0});
    r.rig.collider->m_Velocity = {-15, 0};
    const int hit = r.rig.StepUntil([&] { return r.rig.V().Length() == 0.0f; }, 100);
    ASSERT_GE(hit, 0);
    const float face = 10.5f + 0.25f;  // the block's face plus the capsule's radius
    float gap = r.rig.P().x - face;
    for (int i = 0; i < 100; ++i) {
        r.rig.Step();
        EXPECT_TRUE(r.Riding());
        EXPECT_LT(r.rig.V().Length(), 3.0f) << "no speed builds up against the block";
        EXPECT_GT(r.rig.P().x, face - 1e-3f);
    }
    EXPECT_LT(r.rig.P().x - face, gap);
    r.rig.Button("ClimbRelease", true);
    r.rig.Step();
    EXPECT_FALSE(r.Riding());
}

TEST(ZiplineModule, ASkateLineIsRiddenStandingAndShowsTheRopesUp) {
    const Vec3 a1{0, 10, 0}, a2{20, 0, 0};
    Rider r([&](test::TestCourse& course) { AddRope(course, a1, a2, true); });
    r.rig.Start({0, -30, 0});
    r.rig.Hold(20);
    r.module = r.rig.Module<ZiplineModule>("Zipline");
    // Feet' centre just above the rail's middle.
    r.rig.Place(Vec3{10, 5, 0} + Vec3{0, 0.1f - 0.25f + 0.25f, 0});
    r.rig.StepUntil([&] { return r.Riding(); }, 10);
    ASSERT_TRUE(r.Riding());
    EXPECT_TRUE(r.module->IsSkating());
    EXPECT_EQ(r.rig.controller->GetCurrentSpriteState(), "Skateline");
    const Zipline* rail = r.module->GetCurrentZipline();
    EXPECT_NEAR(rail->GetDistToClosestPointOnZipline(r.FeetCentre()), 0.0f, 1e-3f);
    const Vec2 up = r.rig.controller->GetCurrentVisualUp();
    EXPECT_NEAR(up.x, 1.0f / std::sqrt(5.0f), 1e-4f);
    EXPECT_NEAR(up.y, 2.0f / std::sqrt(5.0f), 1e-4f);
}

// On a character whose controller is not a grounded one the module rides but never jumps off: one error
// line when it is set up, and false from the jump test.
TEST(ZiplineModule, WithoutAGroundedControllerItNeverJumpsAndSaysSoOnce) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    test::TestCourse course;
    AddRope(course, {-10, 5, 0}, {10, 5, 0});
    ControlledCapsuleCollider& collider = course.AddHero({0, 4.25f, 0});
    SceneObject& hero = collider.GetSceneObject();
    SceneObject* t = course.GetScene().CreateObject("ZiplineTemplate", nullptr, false);
    auto* tmpl = t->AddComponent<ZiplineModule>();
    tmpl->m_ModuleName = "Zipline";
    auto* manager = static_cast<AbilityModuleManager*>(
        hero.AttachComponentUninitialised(std::make_unique<AbilityModuleManager>()));
    manager->m_AbilitySlots.push_back({tmpl, false});
    auto* controller = static_cast<CharacterControllerBase*>(
        hero.AttachComponentUninitialised(std::make_unique<CharacterControllerBase>()));
    controller->m_ControlledCollider = &collider;
    controller->m_AbilityManager = manager;
    course.GetScene().ActivateLoadedComponents();
    auto* module = dynamic_cast<ZiplineModule*>(manager->GetModuleWithName("Zipline"));
    ASSERT_NE(module, nullptr);
    int errors = 0;
    for (const LogLine& l : Log::Lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(module->TryZiplineJump());
    course.Step(5);
    errors = 0;
    for (const LogLine& l : Log::Lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace velmar
