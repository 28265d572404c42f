// One-way planks with the real hero: passing from below and landing on top, standing and riding on them,
// dropping through them, several colliders at once, colliders destroyed or disabled inside the pass volume,
// and the reset at a course start.
#include "level/one_way_platform.hpp"

#include <gtest/gtest.h>

#include "abilities/climb_rig.hpp"
#include "collision/simple_moving_platform.hpp"
#include "game/in_scene_level_switcher.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"

namespace velmar::test {
namespace {

constexpr float kOnSurface = 0.01f;

// A small body that trigger volumes notice (a thrown knife, an enemy).
Collider& AddBody(TestCourse& a_Course, Vec3 a_Centre) {
    SceneObject* o = a_Course.GetScene().CreateObject("Knife");
    o->SetPosition(a_Centre);
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = {0.3f, 0.3f, 0.3f};
    desc.body = BodyType::Kinematic;
    return AddCollider(*o, desc);
}

TEST(OneWayPlatform, AFullJumpPassesFromBelowAndLandsOnTop) {
    Plank plank;
    ClimbRig rig([&](TestCourse& c) {
        c.Floor(0.0f);
        plank = AddPlank(c, -3.0f, 3.0f, 6.0f);
    });
    rig.Start({0, 0, 0});
    rig.Button("Jump", true);
    bool passed = false;
    for (int i = 0; i < 80; ++i) {
        rig.Step();
        if (i == 30) rig.Button("Jump", false);
        passed = passed || plank.platform->IsIgnoringCollider(rig.Body());
    }
    EXPECT_TRUE(passed) << "the plank let the hero through on the way up";
    EXPECT_TRUE(rig.collider->IsGrounded());
    EXPECT_NEAR(rig.Feet().y, 6.0f, kOnSurface);
    EXPECT_FALSE(plank.platform->IsIgnoringCollider(rig.Body()));
    EXPECT_EQ(plank.object->GetLayer(), kDefaultLayer);
}

TEST(OneWayPlatform, StandingAndWalkingOnTopNeverPasses) {
    Plank plank;
    ClimbRig rig([&](TestCourse& c) {
        c.Floor(0.0f);
        plank = AddPlank(c, -6.0f, 12.0f, 3.0f);
    });
    rig.Start({-4, 3, 0});
    rig.Move({1, 0});
    for (int i = 0; i < 30; ++i) {
        rig.Step();
        ASSERT_FALSE(plank.platform->IsIgnoringCollider(rig.Body())) << "step " << i;
    }
    EXPECT_TRUE(rig.collider->IsGrounded());
    EXPECT_NEAR(rig.Feet().y, 3.0f, kOnSurface);
    EXPECT_GT(rig.P().x, 0.0f);
}

TEST(OneWayPlatform, ARisingPlankLiftsTheHeroAndASinkingOneLowersHim) {
    for (const float speed : {4.0f, -4.0f}) {
        SCOPED_TRACE(speed);
        Plank plank;
        ClimbRig rig([&](TestCourse& c) {
            c.Floor(-20.0f);
            plank = AddPlank(c, -3.0f, 3.0f, 2.0f, /*a_Kinematic=*/true);
        });
        rig.Start({0, 2, 0});
        rig.Step();  // standing: the plank now holds the hero's carrying point
        plank.object->AddComponent<SimpleMovingPlatform>()->m_Velocity = {0.0f, speed, 0.0f};
        for (int i = 0; i < 100; ++i) {
            rig.Step();
            ASSERT_FALSE(plank.platform->IsIgnoringCollider(rig.Body())) << "step " << i;
        }
        const float top = plank.object->GetPosition().y + kPlankThickness * 0.5f;
        EXPECT_NEAR(top, 2.0f + speed * 2.0f, 0.1f) << "the plank moved";
        EXPECT_NEAR(rig.Feet().y, top, 0.05f);
        EXPECT_TRUE(rig.collider->IsGrounded());
    }
}

TEST(OneWayPlatform, TwoPassersKeepThePlankOpenUntilTheLastLeavesThenItsOwnLayerComesBack) {
    constexpr int kPlankLayer = 9;
    Plank plank;
    ClimbRig rig([&](TestCourse& c) {
        c.Floor(0.0f);
        plank = AddPlank(c, -3.0f, 3.0f, 6.0f);
    });
    plank.object->SetLayer(kPlankLayer);
    plank.platform->OnLink();  // the plank's own layer, as a level file would have it at link time
    Collider& a = AddBody(rig.course, {10, 10, 0});
    Collider& b = AddBody(rig.course, {12, 10, 0});
    PhysicsWorld& physics = rig.course.GetEngine().Physics();
    OneWayPlatform& p = *plank.platform;

    p.DisableForObject(&a);
    p.DisableForObject(&b);
    p.DisableForObject(&a);  // a second entry changes nothing
    ASSERT_EQ(p.m_IgnoredColliders.size(), 2u);
    EXPECT_EQ(plank.object->GetLayer(), kIgnoreRaycastLayer);

    p.EnableForObject(&a);
    EXPECT_FALSE(physics.IsCollisionIgnored(*plank.collider, a));
    EXPECT_TRUE(physics.IsCollisionIgnored(*plank.collider, b));
    EXPECT_EQ(plank.object->GetLayer(), kIgnoreRaycastLayer) << "b still passes: the probes must not see it";

    p.EnableForObject(&b);
    p.EnableForObject(&b);  // not ignored any more: nothing
    EXPECT_TRUE(p.m_IgnoredColliders.empty());
    EXPECT_EQ(plank.object->GetLayer(), kPlankLayer) << "the layer it had, not \"Default\"";
    p.DisableForObject(nullptr);
    EXPECT_TRUE(p.m_IgnoredColliders.empty());
}

// A knife that dies inside the pass volume never leaves it. Were it kept on the list, the plank would stay
// on the probes' blind layer and the hero would fall through it.
TEST(OneWayPlatform, AColliderDestroyedOrDisabledInsideIsDroppedAndTheHeroLandsOnThePlank) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        Plank plank;
        ClimbRig rig([&](TestCourse& c) {
            c.Floor(0.0f);
            plank = AddPlank(c, -3.0f, 3.0f, 6.0f);
        });
        rig.Start({8, 0, 0});
        Collider& knife = AddBody(rig.course, {0, 5, 0});
        rig.Step(2);
        ASSERT_TRUE(plank.platform->IsIgnoringCollider(&knife)) << "the knife entered the pass volume";
        if (destroy) {
            knife.GetSceneObject().Destroy();
        } else {
            knife.SetEnabled(false);
        }
        rig.Step();
        EXPECT_TRUE(plank.platform->m_IgnoredColliders.empty());
        EXPECT_EQ(plank.object->GetLayer(), kDefaultLayer);
        if (!destroy) {
            EXPECT_FALSE(rig.course.GetEngine().Physics().IsCollisionIgnored(*plank.collider, knife))
                << "a disabled collider gets its collision back";
        }
        // The hero drops onto the plank from above.
        rig.collider->GetCapsuleTransform().SetPosition({0, 9.0f + kStandingHeight, 0});
        rig.Step(60);
        EXPECT_NEAR(rig.Feet().y, 6.0f, kOnSurface);
        EXPECT_TRUE(rig.collider->IsGrounded());
        plank.platform->ResetStart();  // nothing left to restore, and nothing dead is touched
        EXPECT_TRUE(plank.platform->m_IgnoredColliders.empty());
    }
}

TEST(OneWayPlatform, ACourseStartRestoresEveryoneEvenInsideTheVolume) {
    Plank plank;
    ClimbRig rig([&](TestCourse& c) {
        c.Floor(0.0f);
        plank = AddPlank(c, -3.0f, 3.0f, 3.0f);
    });
    rig.Start({0, 0, 0});  // under the plank, inside its pass volume
    Collider& knife = AddBody(rig.course, {1, 2, 0});
    rig.Step(2);
    ASSERT_EQ(plank.platform->m_IgnoredColliders.size(), 2u);
    InSceneLevelSwitcher::OnLevelStart.Invoke();
    EXPECT_TRUE(plank.platform->m_IgnoredColliders.empty());
    EXPECT_EQ(plank.object->GetLayer(), kDefaultLayer);
    PhysicsWorld& physics = rig.course.GetEngine().Physics();
    EXPECT_FALSE(physics.IsCollisionIgnored(*plank.collider, knife));
    EXPECT_FALSE(physics.IsCollisionIgnored(*plank.collider, *rig.Body()));
    // A disabled platform no longer listens.
    plank.platform->DisableForObject(&knife);
    plank.platform->SetEnabled(false);
    InSceneLevelSwitcher::OnLevelStart.Invoke();
    EXPECT_TRUE(plank.platform->IsIgnoringCollider(&knife));
}

}  // namespace
}  // namespace velmar::test
