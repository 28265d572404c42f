/*
 * Checks the capsule's pose and length arithmetic, and its tests for free room, against small
 * courses of floors, walls and ceilings. A hero's live transform writes the tested changes through
 * to its scene object, while copies taken from it serve as trial poses that leave the object
 * alone. The numbers rest on a standing length of 1.5 between the two end centres and a radius of
 * 0.25, so an upright capsule centred at y = 1 reaches from 0 to 2. Table-driven tests here build
 * a fresh course for each row, so no pose carries over to the next.
 */
#include "collision/capsule_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "collision/controlled_capsule_collider.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

// Compares by component, so a failure names the axis that is off. A tolerance of 0 demands equal
// values.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Applies one change to a copy, to a copy of that copy and to the live transform. The scene object
// may move only on the last of the three, which is why its pose is saved first.
TEST(CapsuleTransform, LiveCapsuleWritesTheSceneObjectAndCopiesNeverDo) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; the
        // capsule to change comes in as the argument.
        void (*change)(CapsuleTransform&);
    };
    const Case cases[] = {
        {"SetPosition",
         [](CapsuleTransform& c) {
             c.SetPosition({3.0f, 4.0f, 0.0f});
         }},
        {"Move",
         [](CapsuleTransform& c) {
             c.Move({1.0f, -1.0f, 0.0f});
         }},
        {"SetUpCenter",
         [](CapsuleTransform& c) {
             c.SetUpCenter({0.0f, 9.0f, 0.0f});
         }},
        {"SetDownCenter",
         [](CapsuleTransform& c) {
             c.SetDownCenter({2.0f, 0.0f, 0.0f});
         }},
        {"SetUpDirection",
         [](CapsuleTransform& c) {
             c.SetUpDirection({1.0f, 0.0f, 0.0f});
         }},
        {"Rotate",
         [](CapsuleTransform& c) {
             c.Rotate({1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom);
         }},
        {"SetLength",
         [](CapsuleTransform& c) {
             c.SetLength(0.5f, CapsuleResizeMethod::FromTop, CapsuleResizeMethod::None);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
        SceneObject& object = hero.GetSceneObject();
        const Vec3 p0 = object.GetPosition();
        const Quat r0 = object.GetRotation();

        CapsuleTransform copy = hero.GetCapsuleTransformCopy();
        EXPECT_TRUE(copy.IsCopy());
        c.change(copy);
        CapsuleTransform copyOfCopy = copy.CreateCopy();
        c.change(copyOfCopy);
        // Compared exactly, not within a tolerance: even a tiny difference would mean that a copy
        // had written to the object.
        EXPECT_EQ(object.GetPosition(), p0);
        EXPECT_EQ(object.GetRotation(), r0);

        CapsuleTransform& live = hero.GetCapsuleTransform();
        c.change(live);
        ExpectNear(object.GetPosition(), live.GetPosition(), 0.0f);
        EXPECT_LT(Angle(object.GetRotation(), live.GetRotation()), 1e-3f);
        // Copy and live transform started from the same pose and went through the same change, so
        // being a copy must not alter the arithmetic.
        EXPECT_EQ(live.GetPosition(), copy.GetPosition());
    }
}

TEST(CapsuleTransform, SetLengthKeepsTheNamedPointAndRecordsTheMethod) {
    struct Case {
        const char* name;
        CapsuleResizeMethod method;
        // The third argument of SetLength. When it is None the resize method itself gets recorded;
        // any other value is recorded in its place, as the second row shows, without affecting
        // which point stays put.
        CapsuleResizeMethod restore;
        float positionShift;
        CapsuleResizeMethod recorded;
    };
    const Case cases[] = {
        {"from bottom", CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None, -0.375f,
         CapsuleResizeMethod::FromBottom},
        {"from bottom, recorded from centre", CapsuleResizeMethod::FromBottom,
         CapsuleResizeMethod::FromCenter, -0.375f, CapsuleResizeMethod::FromCenter},
        {"from top", CapsuleResizeMethod::FromTop, CapsuleResizeMethod::None, 0.375f,
         CapsuleResizeMethod::FromTop},
        {"from centre", CapsuleResizeMethod::FromCenter, CapsuleResizeMethod::None, 0.0f,
         CapsuleResizeMethod::FromCenter},
        {"none", CapsuleResizeMethod::None, CapsuleResizeMethod::None, 0.0f, CapsuleResizeMethod::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
        CapsuleTransform& capsule = hero.GetCapsuleTransform();
        capsule.SetLength(0.75f, c.method, c.restore);
        EXPECT_NEAR(capsule.GetPosition().y, 1.0f + c.positionShift, 1e-6f);
        EXPECT_EQ(capsule.GetLength(), 0.75f);
        EXPECT_EQ(capsule.m_LastResizeMethod, c.recorded);
    }
}

TEST(CapsuleTransform, StandingCentresOfACrouchedCapsule) {
    // Crouched from the bottom (length 0.75 of 1.5) on a floor at y = 0; a ceiling either leaves room to
    // stand (bottom at 2.5) or not (bottom at 1.4).
    struct Case {
        float ceiling;
        float expectedUpperY;
    };
    // With room, the standing upper centre is 0.25 + 1.5 = 1.75 and the top, at 2, clears the
    // ceiling at 2.5. Under the ceiling at 1.4 it stays at the crouched 0.25 + 0.75 = 1, where the
    // top is at 1.25.
    const Case cases[] = {{2.5f, 0.25f + 1.5f}, {1.4f, 0.25f + 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ceiling " << c.ceiling);
        TestCourse course;
        course.Floor(0.0f);
        course.Ceiling(c.ceiling);
        auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
        hero.SetLength(0.75f, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None);
        // Passing true asks for the centres of the standing capsule; the capsule itself stays
        // crouched. The lower centre is the same in both rows because the crouch was made from the
        // bottom.
        EXPECT_NEAR(hero.GetUpCenter(true).y, c.expectedUpperY, 1e-5f);
        EXPECT_NEAR(hero.GetDownCenter(true).y, 0.25f, 1e-5f);
    }
    // At the standing length the current centres, whatever was recorded.
    TestCourse course;
    auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
    hero.SetLength(1.5f, CapsuleResizeMethod::FromTop, CapsuleResizeMethod::None);
    EXPECT_EQ(hero.GetDownCenter(true), hero.GetDownCenter(false));
}

TEST(CapsuleTransform, RotatingAboutTheBottomKeepsTheLowerCentre) {
    TestCourse course;
    auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
    CapsuleTransform& capsule = hero.GetCapsuleTransform();
    const Vec3 lower = capsule.GetDownCenter(false);
    capsule.Rotate({1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom);
    ExpectNear(capsule.GetDownCenter(false), lower);
    // The lower centre stays at (0, 0.25) and the middle lies half a length, 0.75, along the new
    // up direction.
    ExpectNear(capsule.GetPosition(), {0.75f, 0.25f, 0.0f});
    ExpectNear(capsule.GetRightDirection(), {0.0f, -1.0f, 0.0f});
    // Read after the first turn: the upper centre is now near (1.5, 0.25), and that is the point
    // the turn from the top must hold.
    const Vec3 upper = capsule.GetUpCenter(false);
    capsule.Rotate({0.0f, 1.0f, 0.0f}, RotateMethod::FromTop);
    ExpectNear(capsule.GetUpCenter(false), upper);
}

// The z part is dropped before the length is brought to 1, so (1, 1, 5) becomes (0.707, 0.707, 0).
// If nothing usable is left, the previous direction stays, so later arithmetic never meets a zero
// or NaN axis.
TEST(CapsuleTransform, UpDirectionsAreKeptUnitAndInThePlane) {
    struct Case {
        const char* name;
        Vec3 given;
        Vec3 expected;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"unnormalised", {0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"with a z part", {1.0f, 1.0f, 5.0f}, {s, s, 0.0f}},
        {"zero keeps the old one", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"straight out of the plane keeps the old one", {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {"NaN keeps the old one", {std::nanf(""), 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
        CapsuleTransform& capsule = hero.GetCapsuleTransform();
        // Starts from a sideways direction so that keeping the old one can be told apart from
        // falling back to world up.
        capsule.SetUpDirection({1.0f, 0.0f, 0.0f});
        CapsuleTransform viaRotate = capsule.CreateCopy();
        capsule.SetUpDirection(c.given);
        ExpectNear(capsule.GetUpDirection(), c.expected);
        viaRotate.Rotate(c.given, RotateMethod::FromBottom);
        ExpectNear(viaRotate.GetUpDirection(), c.expected);
        // A rejected direction must not leak into the position either, which Rotate works out from
        // the up direction.
        EXPECT_TRUE(IsFinite(viaRotate.GetPosition()));
    }
}

// Right is up turned a quarter clockwise, (x, y) to (y, -x). The field is set directly on a
// capsule that belongs to no scene object, so nothing but the up direction feeds the result.
TEST(CapsuleTransform, RightDirection) {
    CapsuleTransform c;
    c.m_UpDirection = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(c.GetRightDirection(), Vec3(1.0f, 0.0f, 0.0f));
    c.m_UpDirection = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(c.GetRightDirection(), Vec3(0.0f, -1.0f, 0.0f));
}

TEST(CapsuleTransform, FeasibilityChecks) {
    TestCourse course;
    course.Floor(0.0f);
    course.Wall(1.0f, true);
    course.Ceiling(2.2f);
    // The right side is at 0.74 + 0.25 = 0.99, just 0.01 short of the wall, and the top is 0.2
    // below the ceiling. That is why moving up by 0.1 succeeds below and by 0.3 fails.
    auto& hero = course.AddHero({0.74f, kStandingHeight, 0.0f});
    CapsuleTransform& capsule = hero.GetCapsuleTransform();

    EXPECT_TRUE(capsule.CanExistHere());
    EXPECT_TRUE(capsule.CanMove({0.0f, 0.0f, 0.0f}, false));
    EXPECT_TRUE(capsule.CanMove({-0.5f, 0.0f, 0.0f}, false));
    // Touching surfaces block: the cast starts set back by the margin.
    EXPECT_FALSE(capsule.CanMove({0.1f, 0.0f, 0.0f}, false));
    EXPECT_FALSE(capsule.CanMove({0.0f, -0.1f, 0.0f}, false));
    EXPECT_TRUE(capsule.CanMove({0.0f, 0.1f, 0.0f}, false));
    EXPECT_FALSE(capsule.CanMove({0.0f, 0.3f, 0.0f}, false));

    // Lying down to the right would put the upper centre at 0.74 + 1.5 = 2.24, far beyond the wall
    // face at 1; to the left it ends at -0.76 in free space. A zero direction gives no pose to
    // test and is refused.
    EXPECT_FALSE(capsule.CanRotate({1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom));
    EXPECT_TRUE(capsule.CanRotate({-1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom));
    EXPECT_FALSE(capsule.CanRotate({0.0f, 0.0f, 0.0f}, RotateMethod::FromBottom));
    // Grown from the bottom, the top is at 0.25 + length + 0.25: 3.5 for a length of 3 hits the
    // ceiling at 2.2, while 2.1 for 1.6 fits. With the method None the answer is true whatever the
    // length, even for the overlapping copy below.
    EXPECT_FALSE(capsule.CanBeResized(3.0f, CapsuleResizeMethod::FromBottom));
    EXPECT_TRUE(capsule.CanBeResized(1.6f, CapsuleResizeMethod::FromBottom));
    EXPECT_TRUE(capsule.CanBeResized(100.0f, CapsuleResizeMethod::None));

    CapsuleTransform inside = capsule.CreateCopy();
    inside.SetPosition({2.0f, kStandingHeight, 0.0f});
    EXPECT_FALSE(inside.CanExistHere());
    EXPECT_TRUE(inside.CanBeResized(100.0f, CapsuleResizeMethod::None));

    // Squished: false while only touching, true once something reaches within the radius of the axis.
    EXPECT_FALSE(capsule.IsBeingSquished(0.05f));
    CapsuleTransform pressed = capsule.CreateCopy();
    // The axis is 0.04 from the wall face here, inside the radius of 0.05; at 0.94 below it is
    // 0.06 away and outside it. Both poses overlap the wall with the full radius of 0.25, which
    // alone does not count as squished.
    pressed.SetPosition({0.96f, kStandingHeight, 0.0f});
    EXPECT_TRUE(pressed.IsBeingSquished(0.05f));
    pressed.SetPosition({0.94f, kStandingHeight, 0.0f});
    EXPECT_FALSE(pressed.IsBeingSquished(0.05f));
}

}  // namespace
}  // namespace velmar
