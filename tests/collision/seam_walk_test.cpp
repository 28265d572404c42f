// A floor built from many flush boxes, or from a mesh of many triangles, must be as flat for the capsule as
// one long box: walking across its seams at full speed gains no upward velocity, at any step rate.
#include <gtest/gtest.h>

#include <cstdio>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/physics/collider.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

constexpr float kRunSpeed = 9.0f;
constexpr float kGravity = 25.0f;
constexpr float kFloorStart = -5.0f;
constexpr float kFloorEnd = 120.0f;

enum class Floor { OneBox, UnitBoxes, ThinBoxes, Mesh };

const char* Name(Floor f) {
    switch (f) {
        case Floor::OneBox:
            return "one box";
        case Floor::UnitBoxes:
            return "unit boxes";
        case Floor::ThinBoxes:
            return "boxes 0.37 wide";
        case Floor::Mesh:
            return "mesh";
    }
    return "";
}

void Build(TestCourse& course, Floor f) {
    switch (f) {
        case Floor::OneBox:
            course.Floor(0.0f, kFloorStart, kFloorEnd);
            break;
        case Floor::UnitBoxes:
        case Floor::ThinBoxes: {
            // As the level tool builds a row: adjacent boxes, each its own object.
            const float width = f == Floor::UnitBoxes ? 1.0f : 0.37f;
            for (float x = kFloorStart; x < kFloorEnd; x += width)
                course.Box({x + width * 0.5f, -0.5f, 0.0f}, {width, 1.0f, 4.0f});
            break;
        }
        case Floor::Mesh: {
            // A strip of quads, two triangles each, top at y = 0.
            ColliderDesc d;
            d.shape = ColliderShape::TriangleMesh;
            const int quads = static_cast<int>((kFloorEnd - kFloorStart) / 0.8f);
            for (int i = 0; i <= quads; ++i) {
                const float x = kFloorStart + 0.8f * static_cast<float>(i);
                d.points.push_back({x, 0.0f, -2.0f});
                d.points.push_back({x, 0.0f, 2.0f});
            }
            for (int i = 0; i < quads; ++i) {
                const int a = 2 * i, b = a + 1, c = a + 2, e = a + 3;
                d.triangles.insert(d.triangles.end(), {a, b, c, c, b, e});
            }
            AddCollider(*course.GetScene().CreateObject("MeshFloor"), d);
            break;
        }
    }
}

TEST(SeamWalk, FlushSeamsAreAsFlatAsOneBox) {
    for (Floor f : {Floor::OneBox, Floor::UnitBoxes, Floor::ThinBoxes, Floor::Mesh}) {
        for (double step : {0.02, 1.0 / 60.0, 0.01, 1.0 / 30.0}) {
            SCOPED_TRACE(std::string(Name(f)) + ", step " + std::to_string(step));
            TestCourse course;
            ASSERT_TRUE(course.GetEngine().GetClock().SetFixedStep(step));
            Build(course, f);
            auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
            const float dt = static_cast<float>(step);
            float highest = 0.0f, fastestUp = 0.0f;
            int steps = 0;
            while (hero.GetSceneObject().GetPosition().x < kFloorEnd - 10.0f && steps < 20000) {
                const Vec2 v = hero.GetVelocity();
                hero.UpdateWithVelocity({kRunSpeed, v.y - kGravity * dt});
                ++steps;
                if (steps < 10) continue;  // settling onto the floor
                highest = std::max(highest, hero.GetSceneObject().GetPosition().y - kStandingHeight);
                fastestUp = std::max(fastestUp, hero.GetVelocity().y);
                ASSERT_TRUE(hero.IsGrounded()) << "step " << steps;
            }
            EXPECT_GT(hero.GetSceneObject().GetPosition().x, kFloorEnd - 10.0f);
            EXPECT_LE(fastestUp, 0.0f);
            EXPECT_LE(highest, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace velmar
