// Colliders that reach outside the world (huge or infinite bounds) are reported and left out, so the
// broadphase tree stays sound through its rebuild after a load and through the steps that follow.
#include "platform/physics/world_bounds.hpp"

#include <cmath>
#include <limits>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

class WorldBoundsTest : public PhysicsTest {};

TEST_F(WorldBoundsTest, AHugeBoxAmongManyIsLeftOutAndTheRestStillAnswer) {
    // Enough boxes for the tree rebuild after a load, one of them scaled far past the world's reach.
    for (int i = 0; i < 64; ++i)
        Box("box" + std::to_string(i), {static_cast<float>(i) * 3.0f, 0, 0}, {1, 1, 1});
    Collider& huge = Box("huge", {0, 10, 0}, {1, 1, 1});
    huge.GetSceneObject().SetLocalScale({1e15f, 1e15f, 1e15f});
    Collider& far = Box("far", {0, 0, 0}, {1, 1, 1});
    far.GetSceneObject().SetPose({1e30f, 0, 0}, Quat::Identity());
    for (int i = 0; i < 30; ++i) engine.RunFixedStep();

    EXPECT_TRUE(Log::Contains("Collider on \"huge\" reaches outside the world"));
    EXPECT_TRUE(Log::Contains("Collider on \"far\" reaches outside the world"));
    EXPECT_EQ(Log::Count("reaches outside the world"), 2) << "reported once each, not every step";
    // The others are still found where they are; the left-out ones are not found at all.
    for (int i = 0; i < 64; i += 9) {
        const Vec3 above{static_cast<float>(i) * 3.0f, 5, 0};
        CastHit hit;
        ASSERT_TRUE(World().Raycast(above, {0, -1, 0}, 10.0f, kAllLayers, QueryTriggers::Ignore, &hit)) << i;
        ASSERT_NE(hit.object.Get(), nullptr);
        EXPECT_EQ(hit.object.Get()->GetName(), "box" + std::to_string(i));
    }
    EXPECT_TRUE(World().OverlapSphere({0, 10, 0}, 1.0f).empty()) << "the huge box is not in the world";
}

TEST(WorldBounds, TheReachIsWhereAFloatStillResolvesTheBroadphaseSlack) {
    EXPECT_TRUE(InsideWorldBounds(Vec3{kMaxWorldCoordinate, -kMaxWorldCoordinate, 0}));
    EXPECT_FALSE(InsideWorldBounds(Vec3{kMaxWorldCoordinate * 1.01f, 0, 0}));
    EXPECT_FALSE(InsideWorldBounds(Vec3{0, std::numeric_limits<float>::infinity(), 0}));
    EXPECT_FALSE(InsideWorldBounds(Vec3{0, 0, std::numeric_limits<float>::quiet_NaN()}));
    // One float step at the edge of the world is finer than the slack the broadphase keeps.
    EXPECT_LT(std::nextafter(kMaxWorldCoordinate, 1e30f) - kMaxWorldCoordinate, kBroadphaseSlack);
}

}  // namespace
}  // namespace velmar::testing
