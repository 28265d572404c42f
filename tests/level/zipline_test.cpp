// Ropes: the straight, skate and curved zipline queries, the rope volume and carrying object that follow the
// anchors, and the rope line drawn through its samples.
#include "level/zipline.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level/curved_zipline.hpp"
#include "level/zipline_renderer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct RopeRig {
    RopeRig() {
        Log::SetEchoToStderr(false);
        Log::Clear();
        engine.ResetToEmptyScene("ropes", 2);
    }
    Scene& S() { return engine.GetActiveScene(); }
    SceneObject* Point(const std::string& name, Vec3 at) {
        SceneObject* o = S().CreateObject(name);
        o->SetPosition(at);
        return o;
    }
    // A rope object (not yet created) with its anchors, carrying object and, for T = CurvedZipline, its
    // control points; a_Configure runs before the creation hooks.
    template <class T = Zipline>
    T* Rope(Vec3 a1, Vec3 a2, const std::function<void(T&)>& a_Configure = {}) {
        SceneObject* o = S().CreateObject("Rope");
        o->SetLocalScale({1, 1, 4});
        auto* rope = static_cast<T*>(o->AttachComponentUninitialised(std::make_unique<T>()));
        rope->m_Anchor1 = Point("A1", a1);
        rope->m_Anchor2 = Point("A2", a2);
        rope->m_ColPointTransform = Point("ColPoint", {0, 0, 0});
        if (a_Configure) a_Configure(*rope);
        S().ActivateLoadedComponents();
        return rope;
    }
    CurvedZipline* Arch() {
        return Rope<CurvedZipline>({0, 0, 0}, {8, 0, 0}, [&](CurvedZipline& c) {
            c.m_BP1 = Point("BP1", {0, 4, 0});
            c.m_BP2 = Point("BP2", {8, 4, 0});
        });
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.RunFixedStep();
    }
    Engine engine;
};

TEST(Zipline, StraightRopeQueries) {
    struct Case {
        const char* name;
        Vec3 a1, a2;
        Vec3 right, up, down;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"rising to the right",  {0, 0, 0}, {4, 3, 0},   {0.8f, 0.6f, 0},  {-0.6f, 0.8f, 0}, {-0.8f, -0.6f, 0}},
        {"falling to the left",  {0, 0, 0}, {-4, -3, 0}, {0.8f, 0.6f, 0},  {-0.6f, 0.8f, 0}, {-0.8f, -0.6f, 0}},
        {"falling to the right", {0, 3, 0}, {4, 0, 0},   {0.8f, -0.6f, 0}, {0.6f, 0.8f, 0},  {0.8f, -0.6f, 0}},
        {"vertical",             {0, 0, 0}, {0, 5, 0},   {0, -1, 0},       {1, 0, 0},        {0, -1, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RopeRig rig;
        Zipline* z = rig.Rope(c.a1, c.a2);
        const Vec3 line = c.a2 - c.a1;
        EXPECT_NEAR(z->GetLength(), line.Length(), kEps);
        ExpectNear(z->GetLinearRightDirection(), c.right);
        ExpectNear(z->GetUpDirection({100, 100, 0}), c.up);
        ExpectNear(z->GetDownwardDirection({}), c.down);
        ExpectNear(z->GetPositionAtUnitLength(0.25f), c.a1 + line * 0.25f);
        ExpectNear(z->GetPositionAtUnitLength(7.0f), c.a2);
        // Beyond either anchor the closest point is that anchor.
        ExpectNear(z->GetClosestPointOnZipline(c.a1 - line), c.a1);
        ExpectNear(z->GetClosestPointOnZipline(c.a2 + line * 3.0f), c.a2);
        // A point beside the middle is closest to the middle, at its distance.
        const Vec3 beside = c.a1 + line * 0.5f + c.up * 0.7f;
        ExpectNear(z->GetClosestPointOnZipline(beside), c.a1 + line * 0.5f);
        EXPECT_NEAR(z->GetDistToClosestPointOnZipline(beside), 0.7f, kEps);
        // Travel: the velocity along the rope, and the end it travels towards.
        const Vec3 v = c.right * 3.0f + c.up * 5.0f;
        ExpectNear(z->GetTravelVelocity(beside, v), c.right * 3.0f);
        ExpectNear(z->GetTravelDirection(beside, v), c.right);
        ExpectNear(z->GetTravelDirection(beside, {}), -c.right);
        const Vec3 towardsA2 = line;
        EXPECT_NEAR(z->GetDistToEnd(c.a1 + line * 0.25f, towardsA2), line.Length() * 0.75f, kEps);
        EXPECT_NEAR(z->GetDistToEnd(c.a1 + line * 0.25f, -towardsA2), line.Length() * 0.25f, kEps);
        EXPECT_NEAR(z->GetDistToEnd(c.a1 + line * 0.25f, {}), line.Length() * 0.25f, kEps)
            << "standing still picks anchor 1";
        if (c.right.x != 0.0f) {
            EXPECT_GT(z->GetUpDirection({}).y, 0.0f) << "every rope but a vertical one";
        }
    }
}

TEST(Zipline, TheRopeVolumeAndCarryingObjectFollowTheAnchors) {
    RopeRig rig;
    Zipline* z = rig.Rope({0, 0, 0}, {4, 3, 0});
    SceneObject& o = z->GetSceneObject();
    ExpectNear(o.GetPosition(), {2, 1.5f, 0});
    ExpectNear(o.GetUp(), {-0.6f, 0.8f, 0});
    ExpectNear(o.GetRight(), {0.8f, 0.6f, 0});
    EXPECT_NEAR(o.GetLocalScale().x, 5.0f, kEps);
    EXPECT_EQ(o.GetLocalScale().z, 4.0f) << "depth unchanged";
    ExpectNear(z->GetColPointTransform()->GetPosition(), {2, 1.5f, 0});
    // Anchors on moving things move the rope at the next step.
    z->m_Anchor2.Get()->SetPosition({8, 0, 0});
    z->m_Anchor1.Get()->SetPosition({0, 6, 0});
    rig.Steps(1);
    ExpectNear(o.GetPosition(), {4, 3, 0});
    ExpectNear(o.GetUp(), {0.6f, 0.8f, 0});
    EXPECT_NEAR(o.GetLocalScale().x, 10.0f, kEps);
    ExpectNear(z->GetColPointTransform()->GetPosition(), {4, 3, 0});
    ExpectNear(z->GetClosestPointOnZipline({0, 0, 0}), Vec3(0, 6, 0) + Vec3(0.8f, -0.6f, 0) * 3.6f);
}

// A rope whose anchors meet has no direction: its volume keeps the turn it had instead of taking a zero up
// axis.
TEST(Zipline, AZeroLengthRopeKeepsItsVolumesTurn) {
    RopeRig rig;
    Zipline* z = rig.Rope({0, 0, 0}, {4, 3, 0});
    const Quat turned = z->GetSceneObject().GetRotation();
    z->m_Anchor2.Get()->SetPosition({0, 0, 0});
    rig.Steps(1);
    EXPECT_EQ(z->GetLength(), 0.0f);
    ExpectNear(z->GetLinearNLine(), {});
    ExpectNear(z->GetUpDirection({}), {});
    ExpectNear(z->GetClosestPointOnZipline({5, 5, 0}), {});
    const Quat q = z->GetSceneObject().GetRotation();
    EXPECT_TRUE(IsFinite(Vec3(q.x, q.y, q.z)) && std::isfinite(q.w));
    EXPECT_NEAR(Angle(q, turned), 0.0f, 1e-3f);
}

TEST(Zipline, ARopeMissingAnAnchorAControlPointOrItsCarrierIsIncompleteAndStaysPut) {
    struct Case {
        const char* name;
        std::function<void(CurvedZipline&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"anchor 1", [](CurvedZipline& c) { c.m_Anchor1.Get()->Destroy(); }},
        {"anchor 2", [](CurvedZipline& c) { c.m_Anchor2.Get()->Destroy(); }},
        {"control point", [](CurvedZipline& c) { c.m_BP2.Get()->Destroy(); }},
        {"carrier", [](CurvedZipline& c) { c.m_ColPointTransform.Get()->Destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RopeRig rig;
        CurvedZipline* z = rig.Arch();
        EXPECT_TRUE(z->IsComplete());
        const Vec3 at = z->GetSceneObject().GetPosition();
        c.breakIt(*z);
        EXPECT_FALSE(z->IsComplete());
        if (SceneObject* a = z->m_Anchor1.Get()) a->SetPosition({-20, 0, 0});
        rig.Steps(1);
        ExpectNear(z->GetSceneObject().GetPosition(), at);
    }
}

TEST(CurvedZipline, SamplesItsBezierCurveForClosestPointsAndTangents) {
    RopeRig rig;
    CurvedZipline* z = rig.Arch();
    // The arch's top: B(0.5) = (4, 3).
    ExpectNear(z->GetPositionAtUnitLength(0.5f), {4, 3, 0});
    ExpectNear(z->GetPositionAtUnitLength(-1.0f), {0, 0, 0});
    // The top is flat: distances there differ below float resolution, so the sampled parameter is only close.
    ExpectNear(z->GetClosestPointOnZipline({4, 10, 0}), {4, 3, 0}, 5e-3f);
    EXPECT_NEAR(z->GetUnitPositionOnZipline({4, 10, 0}), 0.5f, 1e-3f);
    ExpectNear(z->GetUpDirection({4, 10, 0}), {0, 1, 0}, 1e-3f);
    ExpectNear(z->GetTravelVelocity({4, 10, 0}, {3, 7, 0}), {3, 0, 0}, 1e-2f);
    ExpectNear(z->GetTravelDirection({4, 10, 0}, {}), {-1, 0, 0}, 1e-3f);
    // On the rising flank the tangent points up-right; its up is to the upper left.
    const Vec3 flank = z->GetPositionAtUnitLength(0.2f);
    const Vec3 t = z->GetTangent(flank);
    EXPECT_GT(t.x, 0.0f);
    EXPECT_GT(t.y, 0.0f);
    EXPECT_GT(z->GetUpDirection(flank).y, 0.0f);
    EXPECT_LT(z->GetUpDirection(flank).x, 0.0f);
    // Straight-line distance from the closest point to the end travelled to, not the length along the curve.
    EXPECT_NEAR(z->GetDistToEnd({4, 10, 0}, {1, 0, 0}), 5.0f, 1e-2f);
    EXPECT_NEAR(z->GetDistToEnd({4, 10, 0}, {-1, 0, 0}), 5.0f, 1e-2f);
    // The first scan never samples parameter 1; the end anchor is reached by refining.
    EXPECT_NEAR(z->GetUnitPositionOnZipline({8, 0, 0}), 1.0f, 2e-3f);
    EXPECT_NEAR(z->StepBezier({8, 0, 0}, 0.0f, 1.0f, 0.05f, 0.001f, 3), 0.95f, 1e-3f)
        << "one scan only: the last sample below 1";
    ExpectNear(z->GetClosestPointOnZipline({20, -5, 0}), {8, 0, 0}, 1e-2f);
    // The straight-line queries keep their meaning between the anchors.
    EXPECT_NEAR(z->GetLength(), 8.0f, kEps);
    ExpectNear(z->GetLinearUpDirection(), {0, 1, 0});
}

TEST(CurvedZipline, ItsVolumeIsTheUprightBoxAroundItsFourPoints) {
    RopeRig rig;
    CurvedZipline* z = rig.Arch();
    SceneObject& o = z->GetSceneObject();
    ExpectNear(o.GetPosition(), {4, 2, 0});
    ExpectNear(o.GetUp(), {0, 1, 0});
    ExpectNear(o.GetLocalScale(), {8.5f, 4.5f, 4.0f});
    ExpectNear(z->GetColPointTransform()->GetPosition(), {4, 2, 0});
}

// ---- the rope line ---------------------------------------------------------------------------------

struct LineRig : RopeRig {
    // A renderer with a line (unless told otherwise) for a_Rope, made after the rope.
    ZiplineRenderer* Renderer(Zipline* a_Rope, int a_Subdivisions, bool a_WithLine = true) {
        SceneObject* o = S().CreateObject("RopeLine");
        auto* r = static_cast<ZiplineRenderer*>(
            o->AttachComponentUninitialised(std::make_unique<ZiplineRenderer>()));
        if (a_WithLine) {
            line =
                static_cast<LineRenderer*>(o->AttachComponentUninitialised(std::make_unique<LineRenderer>()));
            r->m_Renderer = line;
        }
        r->m_Zipline = a_Rope;
        r->m_Subdivisions = a_Subdivisions;
        S().ActivateLoadedComponents();
        return r;
    }
    LineRenderer* line = nullptr;
};

TEST(ZiplineRenderer, DrawsTheRopeThroughItsSubdivisions) {
    LineRig rig;
    Zipline* z = rig.Rope({0, 0, 0}, {8, 4, 0});
    rig.Renderer(z, 5);
    ASSERT_EQ(rig.line->GetPositionCount(), 5);
    for (int j = 0; j < 5; ++j) ExpectNear(rig.line->GetPosition(j), Vec3(2, 1, 0) * static_cast<float>(j));

    LineRig curved;
    CurvedZipline* arch = curved.Arch();
    curved.Renderer(arch, 2);
    ASSERT_EQ(curved.line->GetPositionCount(), 2);
    ExpectNear(curved.line->GetPosition(0), {0, 0, 0});
    ExpectNear(curved.line->GetPosition(1), {8, 0, 0});  // two samples: the straight segment
    LineRig fine;
    fine.Renderer(fine.Arch(), 9);
    ExpectNear(fine.line->GetPosition(4), {4, 3, 0});  // the middle sample is the arch top
}

// Between steps the line is drawn between the samples of the last two steps, so it moves smoothly.
TEST(ZiplineRenderer, SmoothsTheLineBetweenPhysicsSteps) {
    LineRig rig;
    Zipline* z = rig.Rope({0, 0, 0}, {4, 0, 0});
    ZiplineRenderer* r = rig.Renderer(z, 3);
    z->m_Anchor2.Get()->SetPosition({4, 2, 0});
    rig.engine.RunFrame(0.03);  // one step, then a frame half a step ahead of it
    ExpectNear(r->GetPositionsT0()[2], {4, 0, 0});
    ExpectNear(r->GetPositionsT1()[2], {4, 2, 0});
    ExpectNear(rig.line->GetPosition(2), {4, 1, 0});
    ExpectNear(rig.line->GetPosition(1), {2, 0.5f, 0});
    rig.engine.RunFrame(0.01);  // the next step, at which nothing moved: the line arrives
    ExpectNear(rig.line->GetPosition(2), {4, 2, 0});
}

// No rope, a missing line or fewer than 2 subdivisions draw nothing and break nothing; a rope that goes away
// takes its line with it.
TEST(ZiplineRenderer, DrawsNothingWithoutARopeOrWithFewerThanTwoSubdivisions) {
    for (int subdivisions : {-3, 0, 1}) {
        SCOPED_TRACE(subdivisions);
        LineRig rig;
        ZiplineRenderer* r = rig.Renderer(rig.Rope({0, 0, 0}, {4, 0, 0}), subdivisions);
        rig.engine.RunFrame(0.05);
        EXPECT_EQ(rig.line->GetPositionCount(), 0);
        EXPECT_TRUE(r->GetPositionsT1().empty());
    }
    LineRig none;
    none.Renderer(nullptr, 8);
    none.engine.RunFrame(0.05);
    EXPECT_EQ(none.line->GetPositionCount(), 0);
    LineRig lineless;
    lineless.Renderer(lineless.Rope({0, 0, 0}, {4, 0, 0}), 8, false);
    lineless.engine.RunFrame(0.05);

    LineRig gone;
    Zipline* z = gone.Rope({0, 0, 0}, {4, 0, 0});
    gone.Renderer(z, 4);
    gone.engine.RunFrame(0.05);
    EXPECT_EQ(gone.line->GetPositionCount(), 4);
    z->GetSceneObject().Destroy();
    gone.engine.RunFrame(0.05);
    EXPECT_EQ(gone.line->GetPositionCount(), 0);
    for (const LogLine& l : Log::Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace velmar
