// Ledge hang, edge climb and edge jump on the real controller: grab angles, cool-down, letting go, the
// hanging pose and its carrying point; climbs on static, moving and turning ledges and blocked climbs;
// edge jumps, also when the selection after a move starts them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "abilities/edge_climb_module.hpp"
#include "abilities/edge_jump_module.hpp"
#include "abilities/ledge_hang_module.hpp"
#include "abilities/wall_rig.hpp"
#include "collision/collision_state.hpp"
#include "collision/edge_cast_info.hpp"
#include "collision/simple_moving_platform.hpp"

namespace velmar {
namespace {

using test::TestCourse;
using test::WallRig;

constexpr float kDt = 0.02f;
// The ledge: a block from x = 1 to x = 10 with its top at y = 9.
constexpr float kFaceX = 1.0f;
constexpr float kTop = 9.0f;
// A capsule whose upper centre is just under the top, its side 0.03 from the face: the edge probes find the
// ledge at once.
constexpr float kReachX = kFaceX - 0.25f - 0.03f;
constexpr float kReachFeetY = kTop - 0.05f - 1.75f;
// Past the ledge hang's cool-down and the controller's jump window at the start of a run.
constexpr int kStartUpSteps = 16;

void Ledge(TestCourse& c) {
    c.Floor(0.0f);
    c.Block(kFaceX, 10.0f, 0.0f, kTop);
}

// A hero hanging from the ledge with the named modules, past the start-up window in which every character
// counts as having just jumped.
// On a moving ledge there is no time to wait: the hang's cool-down is set to 0 instead.
// a_Lead: the ledge's first step of motion, which happens before the hero's first step.
void HangFromLedge(WallRig& r, const std::vector<std::string>& modules, bool movingLedge = false,
                   Vec3 a_Lead = {}) {
    for (const std::string& m : modules) {
        AbilityModule* t = r.Add(m);
        if (movingLedge && m == "LedgeHang") static_cast<LedgeHangModule*>(t)->m_LedgeHangCoolDown = 0.0f;
    }
    r.Start(Vec3{kReachX, kReachFeetY, 0.0f} + a_Lead);
    if (!movingLedge) r.Hold(kStartUpSteps);
    r.Step(3);
    ASSERT_EQ(r.Running(), "LedgeHang");
}

TEST(LedgeHang, GrabsTheLedgesTheEdgeProbesAccept) {
    struct Case {
        const char* name;
        float tilt;  // the top rises away from the hero by this much (degrees)
        bool grabs;
    };
    // clang-format off
    const Case cases[] = {
        {"flat top", 0.0f, true},
        {"top rising away at 30 degrees", 30.0f, true},
        {"top sloped 50 degrees: not grabbable", 50.0f, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRig r([&](TestCourse& course) {
            // A 4x4 box turned about its top corner nearest the hero.
            const Vec3 corner(kFaceX, kTop, 0.0f);
            const Quat q = Quat::AngleAxis(c.tilt, Vec3::Forward());
            course.Box(corner + q * Vec3(2.0f, -2.0f, 0.0f), {4.0f, 4.0f, 4.0f}, c.tilt);
        });
        r.Add("LedgeHang");
        r.Start({kReachX, kReachFeetY + 0.3f, 0.0f});
        r.Hold(kStartUpSteps);
        const int found = r.StepUntilRunning("LedgeHang", 20);
        if (!c.grabs) {
            EXPECT_EQ(found, -1);
            continue;
        }
        ASSERT_GT(found, 0);
        r.Step(3);
        EXPECT_NEAR(r.Head().y, kTop, 0.03f) << "the head level with the ledge";
        // Turned about its corner, the box's face below the edge overhangs: no wall to press against.
        if (c.tilt == 0.0f) {
            EXPECT_NEAR(r.P().x, kFaceX - 0.25f, 0.01f) << "pressed against the face";
        }
        EXPECT_EQ(r.V(), Vec2::Zero());
        EXPECT_EQ(r.Sprite(), "LedgeHang");
    }
}

TEST(LedgeHang, HangsStillWithoutJitter) {
    // A straight face, and a box turned 10 degrees about its top corner: its top rises away and its face
    // overhangs, so the hanging capsule leans with it and each placement changes the gap to the face.
    for (const float tilt : {0.0f, 10.0f}) {
        SCOPED_TRACE(tilt);
        WallRig r([&](TestCourse& course) {
            const Quat q = Quat::AngleAxis(tilt, Vec3::Forward());
            course.Box(Vec3(kFaceX, kTop, 0.0f) + q * Vec3(2.0f, -2.0f, 0.0f), {4.0f, 4.0f, 4.0f}, tilt);
        });
        r.Add("LedgeHang");
        r.Start({kReachX, kReachFeetY + 0.3f, 0.0f});
        r.Hold(kStartUpSteps);
        ASSERT_GT(r.StepUntilRunning("LedgeHang", 20), 0);
        r.Step(5);
        const Vec3 p = r.P();
        for (int i = 0; i < 30; ++i) {
            r.Step();
            ASSERT_EQ(r.Running(), "LedgeHang");
            EXPECT_LT(Distance(r.P(), p), 1e-4f) << "step " << i;
        }
    }
}

TEST(LedgeHang, DownOrCrouchLetsGoAndTheCoolDownBlocksARegrab) {
    for (const bool useCrouch : {false, true}) {
        SCOPED_TRACE(useCrouch ? "crouch" : "down");
        WallRig r(Ledge);
        HangFromLedge(r, {"LedgeHang"});
        const Vec3 hang = r.P();
        if (useCrouch) {
            r.Button("Crouch", true);
        } else {
            r.Move({0.0f, -1.0f});
        }
        r.Step();
        ASSERT_EQ(r.Running(), "Default");
        const double released = r.Module<LedgeHangModule>("LedgeHang")->GetLastLedgeHangTime();
        r.Button("Crouch", false);
        r.Move({0.0f, 0.0f});
        // Put back at the ledge before every step: it may hang again once 0.3 s have passed, not sooner.
        int regrab = -1;
        for (int i = 1; i <= 25 && regrab < 0; ++i) {
            r.collider->SetPosition(hang);
            r.collider->m_Velocity = Vec2::Zero();
            r.collider->UpdateContextInfo();
            r.Step();
            if (r.Running() == "LedgeHang") regrab = i;
        }
        EXPECT_EQ(regrab, 15);
        EXPECT_NEAR(r.Now() - released, 0.3, 1e-6);
    }
}

TEST(LedgeHang, RisingPastALedgeIsNotCaughtUntilFalling) {
    WallRig r(Ledge);
    r.Add("LedgeHang");
    r.Start({kReachX, kReachFeetY - 0.3f, 0.0f});
    r.Hold(kStartUpSteps);
    r.collider->m_Velocity = {0.0f, 3.0f};
    bool passedRising = false;
    bool caught = false;
    for (int i = 0; i < 40 && !caught; ++i) {
        r.Step();
        caught = r.Running() == "LedgeHang";
        passedRising = passedRising || (!caught && r.collider->IsTouchingEdge() && r.V().y > 0.0f);
    }
    EXPECT_TRUE(passedRising) << "the ledge was in reach while rising, and not taken";
    EXPECT_TRUE(caught) << "taken once falling";
}

TEST(LedgeHang, ReachesOutOnlyWhenPushingAwayFromTheWall) {
    struct Case {
        Vec2 input;
        const char* sprite;
    };
    const Case cases[] = {{{-1.0f, 0.0f}, "LedgeHangSideReach"},
                          {{1.0f, 0.0f}, "LedgeHang"},
                          {{0.0f, 0.0f}, "LedgeHang"},
                          {{-0.5f, 0.86f}, "LedgeHang"}};
    for (const Case& c : cases) {
        WallRig r(Ledge);
        HangFromLedge(r, {"LedgeHang"});
        r.Move(c.input);
        r.Step();
        EXPECT_EQ(r.Sprite(), c.sprite) << c.input.x << ", " << c.input.y;
    }
}

// A kinematic ledge moved (and turned about its centre) by a SimpleMovingPlatform.
SceneObject* MovingLedge(TestCourse& c, Vec3 velocity, float degreesPerSecond) {
    SceneObject* o = c.GetScene().CreateObject("MovingLedge", nullptr, false);
    o->SetPosition({kFaceX + 4.5f, kTop - 1.0f, 0.0f});
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = {9.0f, 2.0f, 4.0f};
    desc.body = BodyType::Kinematic;
    AddCollider(*o, desc);
    auto* mover = o->AddComponent<SimpleMovingPlatform>();
    mover->m_Velocity = velocity;
    mover->m_AngularSpeed = degreesPerSecond;
    o->SetActive(true);
    return o;
}

TEST(LedgeHang, IsCarriedOnlyByALedgeItTouchesThatStillExists) {
    SceneObject* ledge = nullptr;
    WallRig r([&](TestCourse& c) { ledge = MovingLedge(c, {0.0f, 1.5f, 0.0f}, 0.0f); });
    HangFromLedge(r, {"LedgeHang"}, true);
    const float offset = r.Head().y - (ledge->GetPosition().y + 1.0f);
    r.Step(20);
    EXPECT_EQ(r.Running(), "LedgeHang");
    EXPECT_NEAR(r.Head().y - (ledge->GetPosition().y + 1.0f), offset, 0.01f) << "carried up with the ledge";
    ledge->Destroy();
    r.Step();
    EXPECT_EQ(r.solver->GetColPointCount(), 0) << "nothing carries once the ledge is gone";
    r.Step(5);
    EXPECT_EQ(r.Running(), "Default");
    EXPECT_LT(r.V().y, 0.0f);
}

TEST(EdgeClimb, ClimbsOntoAStaticLedge) {
    struct Case {
        const char* name;
        Vec2 input;
    };
    const Case cases[] = {{"pushing at the wall", {1.0f, 0.0f}}, {"holding up", {0.0f, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRig r(Ledge);
        HangFromLedge(r, {"LedgeHang", "EdgeClimb"});
        const float hangX = r.P().x;
        r.Move(c.input);
        r.Step();
        ASSERT_EQ(r.Running(), "EdgeClimb");
        const double start = r.Module<EdgeClimbModule>("EdgeClimb")->GetStartTime();
        std::vector<std::string> sprites;
        int steps = 1;
        while (r.Running() == "EdgeClimb" && steps < 60) {
            sprites.push_back(r.Sprite());
            r.Step();
            ++steps;
        }
        // 0.25 s up and 0.15 s across: the time is up at the selection of the 21st step.
        EXPECT_NEAR(r.Now() - start, 0.4, 1e-6);
        ASSERT_GE(sprites.size(), 13u);
        EXPECT_EQ(sprites.front(), "WallRun");
        EXPECT_EQ(sprites[11], "WallRun");
        EXPECT_EQ(sprites.back(), "Run");
        EXPECT_NEAR(r.Feet().y, kTop + 0.05f - 0.05f, 0.06f) << "standing on the top";
        EXPECT_NEAR(r.P().x, hangX - 0.03f + 0.6f + 0.03f, 0.05f) << "0.6 in from the hang";
        r.Move({0.0f, 0.0f});
        r.Step(5);
        EXPECT_TRUE(r.collider->IsGrounded());
        EXPECT_NEAR(r.Feet().y, kTop, 1e-3f);
    }
}

TEST(EdgeClimb, AZeroPullUpTimeLiftsInOneStep) {
    WallRig r(Ledge);
    r.Add("LedgeHang");
    r.AddAs<EdgeClimbModule>("EdgeClimb")->m_MoveUpTime = 0.0f;
    r.Start({kReachX, kReachFeetY, 0.0f});
    r.Hold(kStartUpSteps);
    r.Step(3);
    ASSERT_EQ(r.Running(), "LedgeHang");
    r.Move({0.0f, 1.0f});
    r.Step();
    ASSERT_EQ(r.Running(), "EdgeClimb");
    EXPECT_GT(r.Feet().y, kTop) << "above the top after the first step";
}

TEST(EdgeClimb, NeverStartsWhereTheStandingPoseHasNoRoom) {
    WallRig r([](TestCourse& c) {
        Ledge(c);
        c.Ceiling(kTop + 1.5f, kFaceX + 0.2f, 10.0f);
    });
    HangFromLedge(r, {"LedgeHang", "EdgeClimb"});
    r.Move({0.0f, 1.0f});
    r.Step(10);
    EXPECT_EQ(r.Running(), "LedgeHang");
    EXPECT_LT(r.Head().y, kTop + 0.05f);
}

// A climb on a moving ledge: how far the path's end pose drifts in the ledge's frame while the climb is
// carried, and how far the hero ends from it.
struct ClimbOnLedge {
    bool finished = false;
    float endDrift = 0.0f;
    float heroFromEnd = 0.0f;
};

ClimbOnLedge ClimbMovingLedge(Vec3 velocity, float degreesPerSecond) {
    SceneObject* ledge = nullptr;
    WallRig r([&](TestCourse& c) { ledge = MovingLedge(c, velocity, degreesPerSecond); });
    HangFromLedge(r, {"LedgeHang", "EdgeClimb"}, true, velocity * kDt);
    r.Move({0.0f, 1.0f});
    ClimbOnLedge result;
    if (r.StepUntilRunning("EdgeClimb", 3) < 0) return result;
    auto* climb = r.Module<EdgeClimbModule>("EdgeClimb");
    // The end pose's lower centre, where the hero stands.
    const auto endInLedge = [&] {
        const CapsuleMovementPathNode& last = climb->GetPath().GetNodes().back();
        return ledge->InverseTransformPoint(last.m_Position - last.m_UpDirection * (last.m_Length * 0.5f));
    };
    const Vec3 end = endInLedge();
    while (r.Running() == "EdgeClimb" && !climb->GetPath().GetNodes().empty()) {
        result.endDrift = std::max(result.endDrift, Distance(endInLedge(), end));
        r.Step();
    }
    result.finished = r.Running() == "Default";
    // The step that ended the climb snapped the hero to the end pose, then fell one step and stood upright
    // about its lower centre.
    result.heroFromEnd = Distance(ledge->InverseTransformPoint(r.collider->GetDownCenter(false)), end);
    return result;
}

TEST(EdgeClimb, FinishesOnTheLedgeWhileItMovesAndTurns) {
    struct Case {
        const char* name;
        Vec3 velocity;
        float degreesPerSecond;
    };
    // clang-format off
    const Case cases[] = {
        {"still",                {0.0f, 0.0f, 0.0f},  0.0f},
        {"moving sideways",      {4.0f, 0.0f, 0.0f},  0.0f},
        {"moving up",            {0.0f, 2.0f, 0.0f},  0.0f},
        {"turning",              {0.0f, 0.0f, 0.0f},  40.0f},
        {"moving and turning",   {6.0f, 1.0f, 0.0f},  60.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClimbOnLedge climb = ClimbMovingLedge(c.velocity, c.degreesPerSecond);
        ASSERT_TRUE(climb.finished);
        EXPECT_LT(climb.endDrift, 1e-3f) << "the path moves and turns with the ledge";
        EXPECT_LT(climb.heroFromEnd, 0.05f) << "the climb ends where the path ends, on the ledge";
    }
}

TEST(EdgeClimb, EndsWhereItIsWhenTheLedgeIsDestroyed) {
    SceneObject* ledge = nullptr;
    WallRig r([&](TestCourse& c) { ledge = MovingLedge(c, {0.0f, 0.0f, 0.0f}, 0.0f); });
    HangFromLedge(r, {"LedgeHang", "EdgeClimb"}, true);
    r.Move({0.0f, 1.0f});
    r.Step(5);
    ASSERT_EQ(r.Running(), "EdgeClimb");
    ledge->Destroy();
    const Vec3 p = r.P();
    r.Step();
    EXPECT_NE(r.Running(), "EdgeClimb");
    EXPECT_LT(Distance(r.P(), p), 0.1f) << "not snapped to the end of the climb";
}

// An edge reported as given, whatever the probes would find.
class GivenEdge final : public CEdgeCastInfo {
public:
    Vec3 GetUpDirection() const override { return up; }
    Vec3 GetProposedHeadPoint() const override { return head; }
    Vec3 GetWallNormal() const override { return wall; }
    Vec3 GetEdgeNormal() const override { return normal; }
    Vec3 GetEdgePoint() const override { return point; }
    SceneObject* GetEdgeTransform() const override { return owner.Get(); }
    void UpdateWithCollisions() override { m_HasHitEdge = true; }

    Vec3 up, head, wall, normal, point;
    Ref<SceneObject> owner;
};

TEST(EdgeClimb, ALedgeWhoseTopAndFaceAreAlmostCoplanarIsNotClimbable) {
    for (const bool coplanar : {false, true}) {
        SCOPED_TRACE(coplanar ? "coplanar" : "ordinary");
        WallRig r([](TestCourse& c) { c.Box({30.0f, -5.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, "Owner"); });
        r.Add("EdgeClimb");
        r.Start({0.0f, 20.0f, 0.0f});
        auto edge = std::make_unique<GivenEdge>();
        GivenEdge* e = edge.get();
        e->owner = r.course.GetScene().FindObject("Owner");
        e->head = r.collider->GetUpCenter(false);
        e->point = e->head + Vec3(0.32f, 0.25f, 0.0f);
        e->wall = {-1.0f, 0.0f, 0.0f};
        // Top tilted 44 degrees one way, the face's up direction 44 degrees the other: 88 degrees apart, or
        // exactly 90 for the coplanar case.
        const float a = 44.0f * kDegToRad;
        e->normal = Vec3(std::sin(a), std::cos(a), 0.0f);
        e->up = coplanar ? Vec3(-std::cos(a), std::sin(a) + 0.005f, 0.0f).Normalized() : Vec3::Up();
        r.collider->GetState().SetEdgeCastInfo(std::move(edge));
        r.collider->UpdateContextInfo();
        r.Move({1.0f, 0.0f});
        r.Hold(1);
        auto* climb = r.Module<EdgeClimbModule>("EdgeClimb");
        EXPECT_EQ(climb->IsApplicable(), !coplanar);
    }
}

TEST(EdgeJump, JumpsUpFromAHangAndNotWhenPointingAway) {
    struct Case {
        const char* name;
        Vec2 input;
        bool jumps;
    };
    const Case cases[] = {{"neutral", {0.0f, 0.0f}, true},
                          {"towards the ledge", {1.0f, 0.0f}, true},
                          {"away from the wall", {-1.0f, 0.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRig r(Ledge);
        HangFromLedge(r, {"LedgeHang", "EdgeJump"});
        r.Step(5);
        const float y = r.P().y;
        r.Move(c.input);
        r.Button("Jump", true);
        r.Step();
        if (!c.jumps) {
            EXPECT_EQ(r.Running(), "LedgeHang");
            EXPECT_TRUE(r.controller->GetJumpIsCached()) << "the press is left for other modules";
            continue;
        }
        EXPECT_FLOAT_EQ(r.V().y, 24.0f);
        EXPECT_NEAR(r.P().y, y + 0.25f + 0.1f + 24.0f * kDt, 1e-3f) << "lifted, then the first rising step";
        float top = r.Feet().y;
        for (int i = 0; i < 80; ++i) {
            // Steered onto the top, then let go so as to land on it.
            if (i == 12) r.Move({0.0f, 0.0f});
            r.Step();
            top = std::max(top, r.Feet().y);
        }
        // Feet from 2 below the top, lifted 0.35, then the first step (no gravity in a jump step) and
        // 24^2 / 100 = 5.76.
        EXPECT_NEAR(top - kTop, -2.0f + 0.35f + 0.24f + 5.76f, 0.02f);
        if (c.input.x > 0.0f) {
            EXPECT_TRUE(r.collider->IsGrounded());
            EXPECT_NEAR(r.Feet().y, kTop, 1e-3f) << "landed on the ledge";
        }
    }
}

TEST(EdgeJump, StartedByTheSelectionAfterAMoveStillJumps) {
    WallRig r(Ledge);
    r.Add("EdgeJump");
    r.Start({kReachX, kReachFeetY + 1.0f, 0.0f});
    r.Hold(kStartUpSteps);
    // Falling towards the ledge with jump tapped every other step, so a press is always cached.
    bool started = false;
    for (int i = 0; i < 40 && !started; ++i) {
        r.Button("Jump", i % 2 == 0);
        r.Step();
        started = r.Running() == "EdgeJump";
    }
    ASSERT_TRUE(started) << "chosen after a move brought the edge into reach";
    ASSERT_LT(r.V().y, 0.0f) << "not lifted or launched yet";
    r.Step();
    EXPECT_FLOAT_EQ(r.V().y, 24.0f);
}

}  // namespace
}  // namespace velmar
