// The level movers: their motion rules, their returns to the start on a course start, and, under the turning
// world, their paths staying in the play plane (with the hero carried) after a turn and after a checkpoint
// restores the turn angle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/animated_mover.hpp"
#include "level/backandforth.hpp"
#include "level/balancer.hpp"
#include "level/level_start_event.hpp"
#include "level/mover.hpp"
#include "level/ride_rig.hpp"
#include "level/rotator.hpp"
#include "level/runner_demo_balancer.hpp"
#include "level/runner_demo_mover.hpp"
#include "level/runner_demo_path_mover.hpp"
#include "level/runner_demo_rotator.hpp"
#include "level/world_turner.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr float kDt = 0.02f;

struct MoverRig {
    MoverRig() {
        Log::SetEchoToStderr(false);
        Log::Clear();
        engine.ResetToEmptyScene("movers", 2);
    }
    // An object at a_Position with a component of type T, configured before its creation hooks run.
    template <class T>
    T* Add(Vec3 a_Position, const std::function<void(T&)>& a_Configure = {},
           SceneObject* a_Parent = nullptr) {
        SceneObject* o = engine.GetActiveScene().CreateObject("Moving", a_Parent);
        o->SetLocalPosition(a_Position);
        auto* c = static_cast<T*>(o->AttachComponentUninitialised(std::make_unique<T>()));
        if (a_Configure) a_Configure(*c);
        engine.GetActiveScene().ActivateLoadedComponents();
        return c;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.RunFixedStep();
    }
    Engine engine;
};

AnimationCurve PingPong(float a_Period) {
    AnimationCurve c = AnimationCurve::Linear(0.0f, 0.0f, a_Period, 1.0f);
    c.m_PostWrapMode = CurveWrapMode::PingPong;
    return c;
}

TEST(Mover, PutsItsObjectWhereItsCurveSaysAlongItsDirection) {
    struct Case {
        const char* name;
        float curveValue;
        Vec3 direction;
        bool fromStart;
        bool aligned;
        int steps;
        Vec3 expected;  // offset from the start position
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"curve 0.5 sits at its base",          0.5f, {3, 0, 0}, true,  false, 4, {0, 0, 0}},
        {"curve 0 is max distance back",        0.0f, {3, 0, 0}, true,  false, 4, {-2, 0, 0}},
        {"curve 1 is max distance forth",       1.0f, {0, 5, 0}, true,  false, 4, {0, 2, 0}},
        {"from the current position it drifts", 1.0f, {1, 0, 0}, false, false, 3, {6, 0, 0}},
        {"a zero direction stays at its base",  1.0f, {0, 0, 0}, true,  false, 4, {0, 0, 0}},
        {"aligned: in its own axes",            1.0f, {1, 0, 0}, true,  true,  2, {0, 2, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoverRig rig;
        const Vec3 start{5, 1, 0};
        Mover* m = rig.Add<Mover>(start, [&](Mover& m) {
            m.m_MaxDistance = 2.0f;
            m.m_MovementSpeed = 1.0f;
            m.m_Direction = c.direction;
            m.m_MoveCurve = AnimationCurve::Constant(c.curveValue);
            m.b_startPosition = c.fromStart;
            m.m_MoveAlignedToRotation = c.aligned;
            // Turned a quarter about z: its own x is the world's y.
            if (c.aligned) m.GetSceneObject().SetLocalRotation(Quat::AngleAxis(90.0f, Vec3::Forward()));
        });
        rig.Steps(c.steps);
        const Vec3 offset = m->GetSceneObject().GetLocalPosition() - start;
        EXPECT_NEAR(offset.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(offset.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(offset.z, c.expected.z, 1e-4f);
    }
}

TEST(Mover, FollowsAPingPongCurveOverTime) {
    MoverRig rig;
    Mover* m = rig.Add<Mover>({0, 0, 0}, [](Mover& m) {
        m.m_MaxDistance = 3.0f;
        m.m_MovementSpeed = 0.5f;
        m.m_Direction = {1, 0, 0};
        m.m_MoveCurve = PingPong(1.0f);
        m.b_startPosition = true;
    });
    // Curve time 0.5 s per second: 50 steps reach time 0.5 (value 0.5, the base), 100 reach 1 (+3), 150 come
    // back to 0.5 and 200 to 0 (-3).
    for (auto [steps, x] :
         std::vector<std::pair<int, float>>{{50, 0.0f}, {50, 3.0f}, {50, 0.0f}, {50, -3.0f}}) {
        rig.Steps(steps);
        EXPECT_NEAR(m->GetSceneObject().GetLocalPosition().x, x, 1e-3f) << "at curve time " << m->GetTime();
    }
}

TEST(Balancer, SwingsAboutThePlaneNormalReplacingAnyOtherRotation) {
    MoverRig rig;
    Balancer* b = rig.Add<Balancer>({0, 0, 0}, [](Balancer& b) {
        b.m_MaxAngle = 20.0f;
        b.m_MovementSpeed = 1.0f;
        b.m_RotationCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    });
    SceneObject& o = b->GetSceneObject();
    rig.Steps(25);  // curve 0.5: level
    EXPECT_NEAR(o.GetLocalRotation().EulerAngles().z, 0.0f, 1e-3f);
    o.SetLocalRotation(Quat::AngleAxis(33.0f, Vec3::Up()));
    rig.Steps(25);  // curve 1: +20 degrees, and the turn about y is gone
    const Vec3 e = o.GetLocalRotation().EulerAngles();
    EXPECT_NEAR(e.z, 20.0f, 1e-3f);
    EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
}

TEST(Rotator, SpinsAboutItsOwnZ) {
    MoverRig rig;
    Rotator* r = rig.Add<Rotator>({0, 0, 0}, [](Rotator& r) {
        r.m_MovementSpeed = 90.0f;
        // Tilted forward: its own z is not the world's.
        r.GetSceneObject().SetLocalRotation(Quat::AngleAxis(30.0f, Vec3::Right()));
    });
    const Vec3 axis = r->GetSceneObject().GetForward();
    rig.Steps(25);  // 45 degrees
    EXPECT_NEAR(Dot(r->GetSceneObject().GetForward(), axis), 1.0f, 1e-5f);
    EXPECT_NEAR(Angle(r->GetSceneObject().GetRotation(), Quat::AngleAxis(30.0f, Vec3::Right())), 45.0f,
                1e-2f);
}

// A course start returns every RunnerDemo mover that listens (enabled, on an active object) to its start;
// disabled ones keep going from where they are.
TEST(RunnerDemoMovers, ACourseStartReturnsTheEnabledOnesToTheirStart) {
    MoverRig rig;
    auto* mover = rig.Add<RunnerDemoMover>({1, 0, 0}, [](RunnerDemoMover& m) {
        m.m_MaxDistance = 1.0f;
        m.m_MovementSpeed = 1.0f;
        m.m_Direction = {1, 0, 0};
        m.m_MoveCurve = PingPong(2.0f);
        m.b_startPosition = true;
        m.m_StartTime = 0.5f;
    });
    auto* balancer = rig.Add<RunnerDemoBalancer>({0, 0, 0}, [](RunnerDemoBalancer& b) {
        b.m_MaxAngle = 10.0f;
        b.m_MovementSpeed = 1.0f;
        b.m_RotationCurve = PingPong(2.0f);
        b.m_StartTime = 1.0f;
    });
    auto* rotator = rig.Add<RunnerDemoRotator>({0, 0, 0}, [](RunnerDemoRotator& r) {
        r.m_MovementSpeed = 45.0f;
        r.GetSceneObject().SetLocalRotation(Quat::AngleAxis(10.0f, Vec3::Forward()));
    });
    auto* idle = rig.Add<RunnerDemoMover>({0, 0, 0}, [](RunnerDemoMover& m) { m.m_StartTime = 0.25f; });
    EXPECT_FLOAT_EQ(mover->GetTime(), 0.5f) << "enabling sets the start time";
    EXPECT_FLOAT_EQ(balancer->GetTime(), 1.0f);
    rig.Steps(30);
    idle->SetEnabled(false);
    LevelStartEvent::Shared().Invoke();
    EXPECT_FLOAT_EQ(mover->GetTime(), 0.5f);
    EXPECT_FLOAT_EQ(balancer->GetTime(), 1.0f);
    EXPECT_NEAR(Angle(rotator->GetSceneObject().GetLocalRotation(), Quat::AngleAxis(10.0f, Vec3::Forward())),
                0.0f, 1e-3f);
    EXPECT_NEAR(idle->GetTime(), 0.25f, 1e-6f)
        << "a disabled mover is not reset (its time did not move either)";
    rig.Steps(1);
    // The mover goes on from its start time: curve 0.52 / 2 of the travel.
    EXPECT_NEAR(mover->GetSceneObject().GetLocalPosition().x, 1.0f + (2.0f * (0.52f / 2.0f) - 1.0f), 1e-4f);
}

TEST(RunnerDemoPathMover, TravelsItsNodesAndBackOrJumpsBack) {
    struct Case {
        const char* name;
        bool resetAfterLast;
        // Local x at each whole second (nodes at x 0, 4 and 8, one second each).
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"travels back from the last node", false, {4, 8, 0, 4, 8}},
        {"jumps back after the last node", true, {4, 0, 4, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoverRig rig;
        auto* p = rig.Add<RunnerDemoPathMover>({0, 2, 0}, [&](RunnerDemoPathMover& p) {
            p.m_Nodes = {{{0, 0, 0}, 1.0f}, {{4, 0, 0}, 1.0f}, {{8, 0, 0}, 1.0f}};
            p.m_ResetAfterLastNode = c.resetAfterLast;
        });
        for (float x : c.expected) {
            rig.Steps(50);
            EXPECT_NEAR(p->GetSceneObject().GetLocalPosition().x, x, 1e-3f);
            EXPECT_NEAR(p->GetSceneObject().GetLocalPosition().y, 2.0f, 1e-6f);
        }
    }
}

TEST(RunnerDemoPathMover, StartsWhereItsStartFactorSaysAndPassesAZeroNodeInOneStep) {
    MoverRig rig;
    // Durations 1 and 3: a factor 0.5 is 2 of 4 seconds, that is 1 second into node 1.
    auto* p = rig.Add<RunnerDemoPathMover>({0, 0, 0}, [](RunnerDemoPathMover& p) {
        p.m_Nodes = {{{0, 0, 0}, 1.0f}, {{3, 0, 0}, 3.0f}};
        p.m_StartFactor = 0.5f;
    });
    EXPECT_EQ(p->GetCurrentNode(), 1);
    rig.Steps(1);
    // From node 1 (x 3) back to node 0 over 3 s, 1.02 s in.
    EXPECT_NEAR(p->GetSceneObject().GetLocalPosition().x, 3.0f - 3.0f * (1.02f / 3.0f), 1e-4f);

    MoverRig zero;
    auto* z = zero.Add<RunnerDemoPathMover>({0, 0, 0}, [](RunnerDemoPathMover& p) {
        p.m_Nodes = {{{0, 0, 0}, 0.0f}, {{5, 0, 0}, 1.0f}, {{5, 5, 0}, 1.0f}};
    });
    zero.Steps(1);
    EXPECT_EQ(z->GetCurrentNode(), 1) << "node 0 lasted no time";
    EXPECT_NEAR(z->GetSceneObject().GetLocalPosition().x, 5.0f, 1e-5f);
}

// With both rotation flags the object turns about at every node change; the offsets turn with the object's
// rotation but not with those half turns, or the path would mirror (a jump from +4 to -4) at the first one.
TEST(RunnerDemoPathMover, HalfTurnsAtNodesDoNotMirrorARotatedPath) {
    MoverRig rig;
    auto* p = rig.Add<RunnerDemoPathMover>({0, 0, 0}, [](RunnerDemoPathMover& p) {
        p.m_Nodes = {{{0, 0, 0}, 1.0f}, {{4, 0, 0}, 1.0f}};
        p.m_rotate = true;
        p.m_UseRotationForMovement = true;
        // Laid along the world's y by a quarter turn about z.
        p.GetSceneObject().SetLocalRotation(Quat::AngleAxis(90.0f, Vec3::Forward()));
    });
    SceneObject& o = p->GetSceneObject();
    Vec3 previous = o.GetLocalPosition();
    int halfTurns = 0;
    for (int i = 0; i < 240; ++i) {
        const float facing = o.GetForward().z;
        rig.Steps(1);
        if (facing * o.GetForward().z < 0.0f) ++halfTurns;
        const Vec3 now = o.GetLocalPosition();
        EXPECT_LT(Distance(now, previous), 4.0f * kDt + 1e-3f) << "step " << i;
        EXPECT_NEAR(now.x, 0.0f, 1e-4f);
        EXPECT_GE(now.y, -1e-4f);
        EXPECT_LE(now.y, 4.0f + 1e-4f);
        previous = now;
    }
    EXPECT_EQ(halfTurns, 4) << "one at each node change, every second";
    EXPECT_EQ(p->target, Quat::Euler(0.0f, 180.0f, 0.0f));
}

TEST(AnimatedMover, StepsItsAnimationInThePhysicsStepOnly) {
    MoverRig rig;
    auto controller = std::make_shared<AnimatorController>();
    AnimationClip clip;
    clip.name = "Slide";
    clip.loop = true;
    clip.tracks.push_back({"localPosition.x", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 4.0f)});
    controller->AddClipState(clip);
    SceneObject* o = rig.engine.GetActiveScene().CreateObject("Lift");
    o->AddComponent<Animator>()->SetController(controller);
    o->AddComponent<AnimatedMover>();
    rig.engine.RunFrame(0.11);  // 5 steps of 0.02 and 0.01 s of frame time
    EXPECT_NEAR(o->GetLocalPosition().x, 4.0f * 0.1f, 1e-4f);
    EXPECT_FALSE(o->GetComponent<Animator>()->IsEnabled());
    for (int i = 0; i < 7; ++i) rig.engine.RunFrame(0.001);  // frames without a step move nothing
    EXPECT_NEAR(o->GetLocalPosition().x, 4.0f * 0.1f, 1e-4f);

    MoverRig bare;
    SceneObject* b = bare.engine.GetActiveScene().CreateObject("Bare");
    auto* m = b->AddComponent<AnimatedMover>();
    bare.Steps(2);
    EXPECT_FALSE(m->IsEnabled());
    int lines = 0;
    for (const LogLine& l : Log::Lines()) lines += l.text == "Animator not found on object";
    EXPECT_EQ(lines, 1);
}

// ---- under the turning world ----------------------------------------------------------------------

// The world turns by +90 degrees at a corner at the origin; leg b, turned by -90 under it, lies in the play
// plane afterwards. A platform 8 units along leg b carries the hero after the turn, and again after a later
// turn was undone by a checkpoint restore. A mover that kept world positions from before the turn would put
// its platform 8 units behind the play plane.
struct TurnCase {
    const char* name;
    bool translates;  // the hero's offset from the platform's middle stays put
    std::function<void(SceneObject& platform)> attach;
};

class MoversUnderTheTurningWorld : public ::testing::TestWithParam<TurnCase> {};

TEST_P(MoversUnderTheTurningWorld, StayInThePlayPlaneAndCarryTheHeroAfterATurnAndARestore) {
    const TurnCase& c = GetParam();
    SceneObject* world = nullptr;
    SceneObject* platform = nullptr;
    test::RideRig rig([&](test::TestCourse& course) {
        course.Floor(0.0f, -6.0f, 2.0f);
        Scene& scene = course.GetScene();
        world = scene.CreateObject("World");
        SceneObject* leg = scene.CreateObject("Leg_b", world);
        leg->SetLocalRotation(Quat::AngleAxis(-90.0f, Vec3::Up()));
        platform = scene.CreateObject("Platform", leg);
        platform->SetLocalPosition({8.0f, -0.25f, 0.0f});
        ColliderDesc box;
        box.size = {6.0f, 0.5f, 1.0f};
        box.body = BodyType::Kinematic;
        AddCollider(*platform, box);
        c.attach(*platform);
    });
    rig.Start({0, 0, 0});
    auto* turner = world->AddComponent<WorldTurner>();  // after the hero: it finds the character
    SceneObject* turnPoint = rig.course.GetScene().CreateObject("TurnPoint", world);
    rig.Step(20);
    turner->StartTurning(Vec3::Zero(), turnPoint, 90.0f, 0.0f);
    rig.Step(1);
    ASSERT_FALSE(turner->IsRotating());

    auto rideAndCheck = [&](const char* phase) {
        SCOPED_TRACE(phase);
        const Vec3 at = platform->GetPosition();
        ASSERT_NEAR(at.z, 0.0f, 0.3f) << "the platform is out of the play plane";
        rig.Place({at.x, at.y + 0.25f + 0.02f, 0.0f});
        rig.Step(3);
        const float offset = rig.P().x - platform->GetPosition().x;
        const Vec3 before = platform->GetPosition();
        const Quat turnBefore = platform->GetRotation();
        for (int i = 0; i < 60; ++i) {
            rig.Step();
            ASSERT_EQ(rig.Ground(), platform) << "step " << i;
            EXPECT_NEAR(platform->GetPosition().z, 0.0f, 1e-3f);
            EXPECT_NEAR(std::fabs(platform->GetForward().z), 1.0f, 1e-4f) << "turned out of the plane";
            if (c.translates) {
                EXPECT_NEAR(rig.P().x - platform->GetPosition().x, offset, 0.02f) << "step " << i;
            }
        }
        EXPECT_TRUE(Differ(platform->GetPosition(), before) ||
                    Angle(platform->GetRotation(), turnBefore) > 1.0f)
            << "the platform did not move";
    };
    rideAndCheck("after the turn");
    // A later corner turns the world on; a continue at a checkpoint taken before it restores the angle.
    turner->SetAxisAngle(180.0f);
    rig.Step(10);
    turner->SetAxisAngle(90.0f);
    LevelStartEvent::Shared().Invoke();
    rig.Step(1);
    rideAndCheck("after the restore");
}

AnimationCurve SlowPingPong() { return PingPong(1.5f); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryMoverType, MoversUnderTheTurningWorld, ::testing::Values(
    TurnCase{"Mover", true, [](SceneObject& p) {
        auto* m = p.AddComponent<Mover>();
        m->m_Direction = {1, 0, 0}; m->m_MaxDistance = 1.5f; m->m_MovementSpeed = 1.0f;
        m->m_MoveCurve = SlowPingPong(); m->b_startPosition = true; }},
    TurnCase{"RunnerDemoMover", true, [](SceneObject& p) {
        auto* m = p.AddComponent<RunnerDemoMover>();
        m->m_Direction = {0, 1, 0}; m->m_MaxDistance = 1.0f; m->m_MovementSpeed = 1.0f;
        m->m_MoveCurve = SlowPingPong(); m->b_startPosition = true; m->m_StartTime = 0.75f; }},
    TurnCase{"Balancer", false, [](SceneObject& p) {
        auto* b = p.AddComponent<Balancer>();
        b->m_MaxAngle = 10.0f; b->m_MovementSpeed = 1.0f; b->m_RotationCurve = SlowPingPong(); }},
    TurnCase{"RunnerDemoBalancer", false, [](SceneObject& p) {
        auto* b = p.AddComponent<RunnerDemoBalancer>();
        b->m_MaxAngle = 10.0f; b->m_MovementSpeed = 1.0f; b->m_RotationCurve = SlowPingPong();
        b->m_StartTime = 0.2f; }},
    TurnCase{"Rotator", false, [](SceneObject& p) { p.AddComponent<Rotator>()->m_MovementSpeed = 8.0f; }},
    TurnCase{"RunnerDemoRotator", false, [](SceneObject& p) {
        p.AddComponent<RunnerDemoRotator>()->m_MovementSpeed = -8.0f; }},
    TurnCase{"RunnerDemoPathMover", true, [](SceneObject& p) {
        auto* m = p.AddComponent<RunnerDemoPathMover>();
        m->m_Nodes = {{{0, 0, 0}, 1.0f}, {{2, 0.5f, 0}, 1.0f}}; m->m_UseRotationForMovement = true; }},
    TurnCase{"backandforth", true, [](SceneObject& p) {
        auto* b = p.AddComponent<backandforth>();
        b->back = {7, -0.25f, 0}; b->forth = {9, -0.25f, 0}; b->speed = 0.6f; b->phase = 0.5f;
        b->flip = false; }},
    TurnCase{"AnimatedMover", true, [](SceneObject& p) {
        auto controller = std::make_shared<AnimatorController>();
        AnimationClip clip;
        clip.name = "Sway";
        clip.loop = true;
        AnimationCurve x({{0.0f, 7.0f, 0, 0}, {1.0f, 9.0f, 0, 0}, {2.0f, 7.0f, 0, 0}});
        clip.tracks.push_back({"localPosition.x", x});
        controller->AddClipState(clip);
        p.AddComponent<Animator>()->SetController(controller);
        p.AddComponent<AnimatedMover>(); }}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace velmar
