#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "abilities/ability_test_rig.hpp"
#include "collision/capsule_edge_cast_info.hpp"

namespace velmar {
namespace {

// A hero floating with its middle at (0, 1): upper centre at y 1.75, radius 0.25. With the default
// tunables the probes look 0.32 to each side, from y 2.05 down to y 1.60.
constexpr float kUpperCentreY = 1.75f;
constexpr float kProbeX = 0.32f;

struct EdgeWorld {
    AbilityRig rig;
    HeroParts hero;
    std::optional<CCEdgeCastInfo> edge;

    EdgeWorld() {
        hero = rig.AddHero(Vec3(0.0f, 0.0f, 0.0f), {});
        edge.emplace(*hero.collider);
    }
    // A 2x2 box whose face towards the hero is `gap` beyond the capsule's side, top at `top`, turned by
    // `tilt` degrees about its top corner nearest the hero (positive: the top rises away from the hero).
    SceneObject* Ledge(bool right, float top, float gap, float tilt = 0.0f) {
        const float side = right ? 1.0f : -1.0f;
        const Vec3 corner(side * (0.25f + gap), top, 0.0f);
        const Quat q = Quat::AngleAxis(right ? tilt : -tilt, Vec3::Forward());
        return rig.AddBox(right ? "LedgeRight" : "LedgeLeft", corner + q * Vec3(side * 1.0f, -1.0f, 0.0f),
                          Vec3(2.0f, 2.0f, 2.0f), q);
    }
    bool Update() {
        hero.collider->UpdateContextInfo();
        edge->UpdateWithCollisions();
        return edge->m_HasHitEdge;
    }
};

TEST(EdgeCast, LedgesAtSeveralHeightsAndAngles) {
    struct Case {
        const char* name;
        bool right;
        float top;
        float gap;
        float tilt;
        bool found;
    };
    const Case cases[] = {
        {"right, just below the upper centre", true, 1.70f, 0.03f, 0.0f, true},
        {"right, near the top of the band", true, 2.00f, 0.03f, 0.0f, true},
        {"right, near the bottom of the band", true, 1.62f, 0.03f, 0.0f, true},
        {"left", false, 1.70f, 0.03f, 0.0f, true},
        {"above the band", true, 2.10f, 0.03f, 0.0f, false},
        {"below the band", true, 1.55f, 0.03f, 0.0f, false},
        {"face beyond the probe", true, 1.70f, 0.10f, 0.0f, false},
        {"top rising away at 30 degrees", true, 1.70f, 0.03f, 30.0f, true},
        {"top sloped 50 degrees: not grabbable", true, 1.75f, 0.03f, 50.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeWorld w;
        SceneObject* ledge = w.Ledge(c.right, c.top, c.gap, c.tilt);
        ASSERT_EQ(w.Update(), c.found);
        if (!c.found) continue;
        const float side = c.right ? 1.0f : -1.0f;
        const CCEdgeCastInfo& e = *w.edge;
        EXPECT_EQ(e.GetEdgeTransform(), ledge);
        EXPECT_NEAR(e.GetEdgePoint().x, side * kProbeX, 1e-3f);
        EXPECT_NEAR(Angle(e.GetEdgeNormal(), Quat::AngleAxis(side * c.tilt, Vec3::Forward()) * Vec3::Up()),
                    0.0f, 0.01f);
        // A vertical face: the hanging capsule's side 0.07 from it, its top level with the edge point.
        EXPECT_NEAR(e.GetWallNormal().x, -side, 1e-4f);
        EXPECT_NEAR(e.GetWallNormal().y, 0.0f, 1e-4f);
        EXPECT_NEAR(e.GetUpDirection().y, 1.0f, 1e-4f);
        EXPECT_NEAR(e.GetProposedHeadPoint().x, e.GetEdgePoint().x - side * kProbeX, 1e-3f);
        EXPECT_NEAR(e.GetProposedHeadPoint().y, e.GetEdgePoint().y - 0.25f, 1e-3f);
    }
}

TEST(EdgeCast, TheHigherOfTwoLedgesWinsAndTheRightOneOnATie) {
    for (const float leftTop : {1.90f, 1.70f}) {
        EdgeWorld w;
        w.Ledge(true, 1.70f, 0.03f);
        SceneObject* left = w.Ledge(false, leftTop, 0.03f);
        ASSERT_TRUE(w.Update());
        if (leftTop > 1.70f) {
            EXPECT_EQ(w.edge->GetEdgeTransform(), left);
        } else {
            EXPECT_EQ(w.edge->GetEdgeTransform()->GetName(), "LedgeRight");
        }
    }
}

TEST(EdgeCast, SomethingBetweenTheHeadAndTheLedgeHidesIt) {
    EdgeWorld w;
    w.Ledge(true, 1.70f, 0.03f);
    w.rig.AddBox("Lintel", Vec3(0.125f, 2.17f, 0.0f), Vec3(0.15f, 0.3f, 2.0f));
    EXPECT_FALSE(w.Update());
}

TEST(EdgeCast, AHangingPoseThatWouldOverlapIsRefused) {
    EdgeWorld w;
    w.Ledge(true, 1.70f, 0.03f);
    // A floor just below where the hanging capsule's bottom would be.
    w.rig.AddBox("Floor", Vec3(0.0f, -0.3f, 0.0f), Vec3(4.0f, 0.2f, 2.0f));
    EXPECT_FALSE(w.Update());
}

TEST(EdgeCast, NoEdgeKeepsTheLastValues) {
    EdgeWorld w;
    SceneObject* ledge = w.Ledge(true, 1.70f, 0.03f);
    ASSERT_TRUE(w.Update());
    const Vec3 point = w.edge->GetEdgePoint();
    w.hero.collider->SetPosition(Vec3(-5.0f, 1.0f, 0.0f));
    EXPECT_FALSE(w.Update());
    EXPECT_EQ(w.edge->GetEdgePoint(), point);
    EXPECT_EQ(w.edge->GetEdgeTransform(), ledge);
}

TEST(EdgeCast, StandingOnASlopeIsNoEdge) {
    for (const float degrees : {20.0f, 40.0f, 44.0f}) {
        SCOPED_TRACE(degrees);
        AbilityRig rig;
        const Quat q = Quat::AngleAxis(degrees, Vec3::Forward());
        rig.AddBox("Slope", q * Vec3(0.0f, -2.0f, 0.0f), Vec3(20.0f, 4.0f, 2.0f), q);
        HeroParts hero = rig.AddHero(Vec3(0.0f, 0.3f, 0.0f), {});
        rig.Step(20);
        ASSERT_TRUE(hero.collider->IsGrounded());
        CCEdgeCastInfo edge(*hero.collider);
        edge.UpdateWithCollisions();
        EXPECT_FALSE(edge.m_HasHitEdge);
    }
}

TEST(EdgeCast, AFaceParallelToTheTopBelowTheEdgeGivesNoEdge) {
    EdgeWorld w;
    const float tilt = 20.0f;
    w.Ledge(true, 1.70f, 0.03f, tilt);
    ASSERT_TRUE(w.Update());
    // A ramp parallel to the ledge's top, crossing the hanging capsule's side: sliding the edge point back
    // along the top can never clear it.
    const Vec3 hp = w.edge->GetProposedHeadPoint();
    const Quat q = Quat::AngleAxis(tilt, Vec3::Forward());
    const Vec3 onSurface = hp + Vec3(0.15f, 0.0f, 0.0f);
    w.rig.AddBox("Ramp", onSurface + q * Vec3(0.0f, -0.05f, 0.0f), Vec3(0.2f, 0.1f, 2.0f), q);
    EXPECT_FALSE(w.Update());
    EXPECT_TRUE(IsFinite(w.edge->GetEdgePoint()));
}

TEST(EdgeCast, AMovingLedgeIsFollowed) {
    AbilityRig rig;
    // The ledge's top starts at 1.62 and rises 0.02 per step.
    SimpleMovingPlatform* ledge = rig.AddPlatform("Ledge", Vec3(0.28f + 1.0f, 1.62f - 1.0f, 0.0f),
                                                  Vec3(2.0f, 2.0f, 2.0f), Vec3(0.0f, 1.0f, 0.0f));
    HeroParts hero = rig.AddHero(Vec3::Zero(), {});
    hero.controller->m_Gravity = 0.0f;
    hero.object->SetActive(true);
    CCEdgeCastInfo edge(*hero.collider);
    int found = 0;
    for (int i = 0; i < 30; ++i) {
        rig.Step();
        edge.UpdateWithCollisions();
        const float top = ledge->GetSceneObject().GetPosition().y + 1.0f;
        const bool inBand = top > 1.60f + 1e-3f && top < 2.05f - 1e-3f;
        EXPECT_EQ(edge.m_HasHitEdge, inBand) << "top " << top;
        if (edge.m_HasHitEdge) {
            ++found;
            EXPECT_NEAR(edge.GetEdgePoint().y, top, 1e-3f);
        }
    }
    EXPECT_GT(found, 10);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(EdgeCast, TheColliderReportsTheEdgeInItsContext) {
    EdgeWorld w;
    w.Ledge(true, 1.70f, 0.03f);
    w.hero.collider->UpdateContextInfo();
    EXPECT_TRUE(w.hero.collider->IsTouchingEdge());
    EXPECT_NEAR(w.hero.collider->GetEdgeCastInfo().GetEdgePoint().y, 1.70f, 1e-3f);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// Beside a wall that leans away by 20 degrees, the probes stand along the wall: they find the top of the
// wall where upright probes would look into thin air, and the hanging pose leans with the face.
TEST(EdgeCast, BesideASlantedWallTheProbesTiltWithIt) {
    const float tilt = 20.0f;
    const Vec3 along(std::sin(tilt * kDegToRad), std::cos(tilt * kDegToRad), 0.0f);
    const Quat q = Quat::AngleAxis(-tilt, Vec3::Forward());
    // The face passes 0.01 beside the lower hemisphere and rises away from the hero.
    const Vec3 foot(0.25f / along.y + 0.01f, 0.25f, 0.0f);
    int found = 0;
    for (float faceLength = 1.0f; faceLength < 2.5f; faceLength += 0.02f) {
        EdgeWorld w;
        const Vec3 corner = foot + along * faceLength;
        SceneObject* wall =
            w.rig.AddBox("SlantedWall", corner + q * Vec3(1.0f, -2.0f, 0.0f), Vec3(2.0f, 4.0f, 2.0f), q);
        w.hero.collider->UpdateContextInfo();
        ASSERT_TRUE(w.hero.collider->GetSideCastInfo().m_HasHitSide);
        if (!w.Update()) continue;
        ++found;
        SCOPED_TRACE(faceLength);
        EXPECT_EQ(w.edge->GetEdgeTransform(), wall);
        EXPECT_NEAR(Angle(w.edge->GetUpDirection(), along), 0.0f, 0.5f);
        EXPECT_LT(Distance(w.edge->GetEdgePoint(), corner), 0.1f);
        // Upright, the probes 0.32 beside the axis are far from this wall's top.
        EXPECT_GT(corner.x, 0.32f + 0.3f);
    }
    EXPECT_GT(found, 3);
}

}  // namespace
}  // namespace velmar
