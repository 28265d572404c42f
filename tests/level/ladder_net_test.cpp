// The ladder's and net's geometric answers, read from their object's pose at the call: ends and corners,
// closest points, the inclusive ladder bounds and the strict net bounds, on scaled, turned and moved objects.
#include <gtest/gtest.h>

#include "level/ladder.hpp"
#include "level/net.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr float kTolerance = 1e-5f;

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

class LadderNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        engine.ResetToEmptyScene("climbables");
    }
    Ladder& AddLadder(Vec3 position, float height, Vec3 scale = Vec3::One(), float zDegrees = 0.0f) {
        SceneObject* o = engine.GetActiveScene().CreateObject("Ladder");
        o->SetPose(position, Quat::AngleAxis(zDegrees, Vec3::Forward()));
        o->SetLocalScale(scale);
        Ladder* ladder = o->AddComponent<Ladder>();
        ladder->m_Height = height;
        return *ladder;
    }
    Net& AddNet(Vec3 position, float width, float height, Vec3 scale = Vec3::One(), float zDegrees = 0.0f) {
        SceneObject* o = engine.GetActiveScene().CreateObject("Net");
        o->SetPose(position, Quat::AngleAxis(zDegrees, Vec3::Forward()));
        o->SetLocalScale(scale);
        Net* net = o->AddComponent<Net>();
        net->m_Width = width;
        net->m_Height = height;
        return *net;
    }
    Engine engine;
};

TEST_F(LadderNetTest, LadderScaledByItsObjectRunsAlongItsUpAxis) {
    Ladder& ladder = AddLadder({1, 5, 0}, 3.0f, {1, 2, 1});
    EXPECT_FLOAT_EQ(ladder.GetHeight(), 6.0f);
    ExpectNear(ladder.GetLowestPoint(), {1, 2, 0});
    ExpectNear(ladder.GetHighestPoint(), {1, 8, 0});
    ladder.m_ScaleToLocalScale = false;
    EXPECT_FLOAT_EQ(ladder.GetHeight(), 3.0f);
    ExpectNear(ladder.GetLowestPoint(), {1, 3.5f, 0});

    // Turned a quarter to the left, it lies along -x.
    Ladder& turned = AddLadder({0, 0, 0}, 4.0f, Vec3::One(), 90.0f);
    ExpectNear(turned.GetUpDirection(), {-1, 0, 0});
    ExpectNear(turned.GetHighestPoint(), {-2, 0, 0});
    ExpectNear(turned.GetClosestPointOnLadder({-1, 3, 0}), {-1, 0, 0});
}

TEST_F(LadderNetTest, LadderClosestPointAndBoundsAlongItsLength) {
    Ladder& ladder = AddLadder({0, 5, 0}, 4.0f);  // from y = 3 to y = 7
    struct Case {
        Vec3 position;
        Vec3 closest;
        bool aboveTop;
        bool belowBottom;
    };
    // clang-format off
    const Case cases[] = {
        {{0.4f, 5.0f, 0.0f}, {0, 5, 0}, false, false},  // beside it: straight across
        {{0.0f, 7.0f, 0.0f}, {0, 7, 0}, true,  false},  // exactly at the top counts as beyond it
        {{0.0f, 3.0f, 0.0f}, {0, 3, 0}, false, true},   // exactly at the bottom too
        {{2.0f, 9.0f, 1.0f}, {0, 7, 0}, true,  false},  // above: the top
        {{-1.0f, 0.0f, 0.0f}, {0, 3, 0}, false, true},  // below: the bottom
        {{0.0f, 6.99f, 0.0f}, {0, 6.99f, 0}, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        ExpectNear(ladder.GetClosestPointOnLadder(c.position), c.closest);
        EXPECT_EQ(ladder.HasExceededUpperBound(c.position), c.aboveTop);
        EXPECT_EQ(ladder.HasExceededLowerBound(c.position), c.belowBottom);
    }
}

TEST_F(LadderNetTest, ZeroHeightLadderAnswersItsOnePoint) {
    Ladder& ladder = AddLadder({2, 2, 0}, 0.0f);
    for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{2, 2, 0}, Vec3{5, -3, 1}})
        ExpectNear(ladder.GetClosestPointOnLadder(p), {2, 2, 0});
    EXPECT_TRUE(ladder.HasExceededUpperBound({2, 2, 0}));
    EXPECT_TRUE(ladder.HasExceededLowerBound({2, 2, 0}));
}

TEST_F(LadderNetTest, LadderFollowsItsObjectWhenItMoves) {
    Ladder& ladder = AddLadder({0, 5, 0}, 4.0f);
    ladder.GetSceneObject().SetPosition({3, 6, 0});
    ExpectNear(ladder.GetClosestPointOnLadder({0, 6, 0}), {3, 6, 0});
    ExpectNear(ladder.GetHighestPoint(), {3, 8, 0});
}

TEST_F(LadderNetTest, NetCornersAxesAndScale) {
    Net& net = AddNet({10, 4, 0}, 3.0f, 2.0f, {2, 1.5f, 1});  // 6 wide, 3 high
    EXPECT_FLOAT_EQ(net.GetWidth(), 6.0f);
    EXPECT_FLOAT_EQ(net.GetHeight(), 3.0f);
    ExpectNear(net.GetLeftMostPoint(), {7, 4, 0});
    ExpectNear(net.GetRightMostPoint(), {13, 4, 0});
    ExpectNear(net.GetLowestPoint(), {10, 2.5f, 0});
    ExpectNear(net.GetHighestPoint(), {10, 5.5f, 0});
    net.m_ScaleToLocalScale = false;
    EXPECT_FLOAT_EQ(net.GetWidth(), 3.0f);

    Net& turned = AddNet({0, 0, 0}, 2.0f, 4.0f, Vec3::One(), -90.0f);  // up is +x, right is -y
    ExpectNear(turned.GetUpDirection(), {1, 0, 0});
    ExpectNear(turned.GetRightDirection(), {0, -1, 0});
    // (5, 5) lies before its left edge (y = 1) and beyond its top (x = 2).
    ExpectNear(turned.GetClosestPointOnNet({5, 5, 0}), {2, 1, 0});
}

TEST_F(LadderNetTest, NetClosestPointAndBoundsFromItsLowerLeftCorner) {
    Net& net = AddNet({0, 2, 0}, 4.0f, 2.0f);  // x from -2 to 2, y from 1 to 3
    struct Case {
        Vec3 position;
        Vec3 closest;
        bool above;
        bool below;
        bool sideways;
        bool inside;
    };
    // clang-format off
    const Case cases[] = {
        {{0.0f, 2.0f, 0.5f}, {0, 2, 0},  false, false, false, true},   // on it: pulled into its plane
        {{-2.0f, 1.0f, 0.0f}, {-2, 1, 0}, false, false, false, true},  // the lower left corner is inside
        {{0.0f, 3.0f, 0.0f}, {0, 3, 0},  false, false, false, false},  // exactly at the top: not beyond, not in
        {{2.0f, 2.0f, 0.0f}, {2, 2, 0},  false, false, false, false},  // exactly at the right edge likewise
        {{-3.0f, 0.0f, 0.0f}, {-2, 1, 0}, false, true,  true,  false}, // below and beside: the corner
        {{3.0f, 4.0f, 0.0f}, {2, 3, 0},  true,  false, true,  false},
        {{1.0f, 0.5f, 0.0f}, {1, 1, 0},  false, true,  false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        ExpectNear(net.GetClosestPointOnNet(c.position), c.closest);
        EXPECT_EQ(net.HasExceededUpperBound(c.position), c.above);
        EXPECT_EQ(net.HasExceededLowerBound(c.position), c.below);
        EXPECT_EQ(net.HasExceededHorizontalBounds(c.position), c.sideways);
        EXPECT_EQ(net.IsInBounds(c.position), c.inside);
    }
}

}  // namespace
}  // namespace velmar
