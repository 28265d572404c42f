/*
 * Checks how a gradient turns a position into a color between its keys, beyond them, for NaN and
 * with no keys at all.
 */
#include "platform/color_gradient.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar {
namespace {

TEST(ColorGradient, BlendsBetweenKeysInAnyOrderAndHoldsBeyondThem) {
    ColorGradient g;
    g.m_Keys = {
        {1.0f, {0.0f, 1.0f, 0.0f, 1.0f}}, {0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}, {0.5f, {1.0f, 1.0f, 0.0f, 0.5f}}};
    // At 0.25, halfway between the keys at 0 and 0.5, green is (0 + 1) / 2 = 0.5 and alpha (1 +
    // 0.5) / 2 = 0.75.
    struct Case {
        float t;
        Color expected;
    };
    // clang-format off
    for (const Case& c : {Case{-1.0f, {1, 0, 0, 1}}, Case{0.0f, {1, 0, 0, 1}}, Case{0.25f, {1, 0.5f, 0, 0.75f}},
                          Case{0.5f, {1, 1, 0, 0.5f}}, Case{0.75f, {0.5f, 1, 0, 0.75f}}, Case{1.0f, {0, 1, 0, 1}},
                          Case{3.0f, {0, 1, 0, 1}}}) {
        // clang-format on
        const Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f) << c.t;
    }
    // NaN compares false with every number, so it falls between no two keys and needs an answer of
    // its own.
    EXPECT_EQ(g.Evaluate(NAN), g.m_Keys.front().color);
    EXPECT_EQ(ColorGradient{}.Evaluate(0.3f), Color{});
}

}  // namespace
}  // namespace velmar
