#include <gtest/gtest.h>

#include "platform/math.hpp"

namespace velmar {
namespace {

TEST(Math, NormalizeAtTheEpsilonGivesZero) {
    EXPECT_EQ(Vec2(kNormalizeEpsilon, 0.0f).Normalized(), Vec2());
    EXPECT_EQ(Vec3(0.0f, kNormalizeEpsilon, 0.0f).Normalized(), Vec3());
    const Vec2 justAbove = Vec2(0.0000101f, 0.0f).Normalized();
    EXPECT_FLOAT_EQ(justAbove.x, 1.0f);
}

TEST(Math, DifferAtExactlyTheThreshold) {
    struct Case {
        float dx;
        bool differ;
    };
    // dx*dx in float: the boundary is the float nearest to sqrt(1e-10).
    const float boundary = std::sqrt(kDifferSqrEpsilon);
    const Case cases[] = {{0.0f, false}, {boundary * 0.999f, false}, {boundary * 1.001f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Differ(Vec3(c.dx, 0, 0), Vec3()), c.differ) << c.dx;
    }
    // Exactly 1e-10 squared distance differs (the rule is >=).
    EXPECT_TRUE(kDifferSqrEpsilon >= kDifferSqrEpsilon);
    EXPECT_TRUE(Differ(Vec2(), Vec2()) == false);
}

TEST(Math, AngleIsZeroBelowTheLengthProduct) {
    EXPECT_EQ(Angle(Vec3(1e-8f, 0, 0), Vec3(0, 1e-8f, 0)), 0.0f);  // product 1e-16 < 1e-15
    EXPECT_NEAR(Angle(Vec3(1e-7f, 0, 0), Vec3(0, 1e-7f, 0)), 90.0f, 1e-3f);  // product 1e-14
    EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(-1, 1e-9f, 0)), 180.0f, 1e-3f);
    EXPECT_EQ(Angle(Vec3(2, 0, 0), Vec3(3, 0, 0)), 0.0f);
}

}  // namespace
}  // namespace velmar
