/*
 * Runs the volume check in stepped worlds where boxes and platforms touch, press or crush the
 * hero. A press into the side is answered by moving the hero out within the step, and a surface
 * that reaches the smaller squish radius around the axis raises the squished flag. The tests set
 * up geometry or fields first and then call Step, since the results they read are produced during
 * the step. They also cover keeping the physics capsule in line with the logical length, and
 * staying idle when switched off or short of references.
 */
#include "collision/capsule_volume_integrity.hpp"

#include <gtest/gtest.h>

#include "abilities/ability_test_rig.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace velmar {
namespace {

// A floor with its top at y = 0 (centre -0.5, height 1) and a hero that carries the integrity
// component. Two steps run before a test adds its own obstacles.
struct SquishWorld {
    AbilityRig rig;
    HeroParts hero;

    SquishWorld() {
        rig.AddBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 2.0f));
        hero = rig.AddHero(Vec3::Zero(), {}, HeroOptions{.withIntegrity = true});
        rig.Step(2);
    }
    // Read afresh on each call, so tests that need the position from before a push must store it
    // first.
    Vec3 HeroPos() const { return hero.object->GetPosition(); }
};

TEST(CapsuleVolumeIntegrity, FreeOrTouchingWallsIsNotSquished) {
    SquishWorld w;
    // Each wall is 1 wide and centred 0.75 from the middle, so its inner face is at 0.25, exactly
    // the capsule's radius.
    w.rig.AddBox("WallRight", Vec3(0.75f, 1.0f, 0.0f), Vec3(1.0f, 4.0f, 2.0f));
    w.rig.AddBox("WallLeft", Vec3(-0.75f, 1.0f, 0.0f), Vec3(1.0f, 4.0f, 2.0f));
    w.rig.Step(3);
    EXPECT_FALSE(w.hero.integrity->IsBeingSquished());
    EXPECT_FALSE(Log::Contains("Missing references on CapsuleVolumeIntegrity"));
}

// Checks the threshold from both sides: while the flag is false the underside must still be above
// the squish radius, and in the step where it turns true the underside must have reached it.
TEST(CapsuleVolumeIntegrity, ALoweredCeilingSquishesOnceItReachesTheCore) {
    SquishWorld w;
    // The ceiling's underside starts 0.5 above the capsule's top and comes down 0.05 per step.
    const float top = w.HeroPos().y + 0.75f + 0.25f;
    SimpleMovingPlatform* ceiling = w.rig.AddPlatform("Ceiling", Vec3(0.0f, top + 0.5f + 0.5f, 0.0f),
                                                      Vec3(4.0f, 1.0f, 2.0f), Vec3(0.0f, -2.5f, 0.0f));
    bool squished = false;
    // Thirty steps lower the ceiling by 1.5, which takes it from 0.5 above the capsule's top to
    // well below the upper centre, so a flag that never rises fails the test instead of looping
    // on.
    for (int i = 0; i < 30 && !squished; ++i) {
        w.rig.Step();
        const float underside = ceiling->GetSceneObject().GetPosition().y - 0.5f;
        const float upperCentre = w.hero.collider->GetUpCenter(false).y;
        squished = w.hero.integrity->IsBeingSquished();
        if (!squished) {
            EXPECT_GT(underside, upperCentre + w.hero.integrity->m_SquishRadius - 1e-3f) << "step " << i;
        } else {
            EXPECT_LE(underside, upperCentre + w.hero.integrity->m_SquishRadius + 1e-3f);
        }
    }
    EXPECT_TRUE(squished);
}

// A box placed so that it presses into the hero's right side by `depth`; the push-out in that same step.
TEST(CapsuleVolumeIntegrity, APressIntoTheSideIsPushedOutByItsDepthLessTheCheckDistance) {
    struct Case {
        const char* name;
        float depth;
        float checkDistance;
        float expectedPush;
    };
    const Case cases[] = {
        {"a press of 0.05", 0.05f, 0.02f, 0.03f},
        {"a press deeper than the capsule's skin", 0.3f, 0.02f, 0.28f},
        {"a press within the check distance", 0.015f, 0.02f, 0.0f},
        {"a check distance larger than the press", 0.05f, 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SquishWorld w;
        w.hero.integrity->m_CheckDistance = c.checkDistance;
        const Vec3 start = w.HeroPos();
        const float side = start.x + w.hero.collider->GetRadius();
        // Half the box's width is 0.5, so its left face ends up at side - depth. It is only 0.5
        // high and centred on the hero, so it meets the straight part of the capsule and the push
        // is purely sideways.
        w.rig.AddPlatform("Press", Vec3(side + 0.5f - c.depth, start.y, 0.0f), Vec3(1.0f, 0.5f, 2.0f),
                          Vec3::Zero());
        w.rig.Step();
        EXPECT_NEAR(start.x - w.HeroPos().x, c.expectedPush, 0.01f);
        EXPECT_NEAR(w.HeroPos().y, start.y, 0.01f);
        if (c.expectedPush > 0.0f) {
            // The context was refreshed after the push: the side contact is where the hero now is.
            EXPECT_TRUE(w.hero.collider->GetSideCastInfo().m_HasHitSide);
        }
    }
}

TEST(CapsuleVolumeIntegrity, ThePhysicsCapsuleFollowsTheLength) {
    SquishWorld w;
    w.hero.collider->SetLength(0.75f, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None);
    w.rig.Step();
    Collider* body = w.hero.integrity->m_CapsuleCollider.Get();
    ASSERT_NE(body, nullptr);
    // The physics height counts both end caps, whereas the length runs between their centres: 0.75
    // + 2 * 0.25 = 1.25.
    EXPECT_FLOAT_EQ(body->GetDesc().height, 1.25f);
    EXPECT_FLOAT_EQ(body->GetDesc().radius, 0.25f);
    EXPECT_TRUE(w.hero.integrity->m_RigidBody->IsKinematic());
}

TEST(CapsuleVolumeIntegrity, SwitchedOffOrMissingReferencesDoNothing) {
    {
        SquishWorld w;
        w.hero.integrity->ToggleCollisionsActive();
        const Vec3 start = w.HeroPos();
        // The left face is at start.x + 0.2, a press of 0.05. With collisions active the same
        // press moves the hero by 0.03, so staying put shows that the switch works.
        w.rig.AddPlatform("Press", Vec3(start.x + 0.25f + 0.45f, start.y, 0.0f), Vec3(1.0f, 0.5f, 2.0f),
                          Vec3::Zero());
        w.rig.Step();
        EXPECT_NEAR(w.HeroPos().x, start.x, 1e-5f);
        EXPECT_FALSE(w.hero.integrity->IsBeingSquished());
    }
    {
        AbilityRig rig;
        SceneObject* o = rig.GetScene().CreateObject("Lonely");
        auto* integrity = o->AddComponent<CapsuleVolumeIntegrity>();
        // Counted before the first step: the message is logged as soon as the component is added.
        EXPECT_EQ(Log::Count("Missing references on CapsuleVolumeIntegrity"), 1);
        rig.Step(2);
        EXPECT_FALSE(integrity->IsBeingSquished());
    }
    {
        SquishWorld w;
        w.hero.integrity->m_CapsuleCollider.Get()->Destroy();
        w.rig.Step(2);  // skipped while the capsule is missing, no crash
        EXPECT_FALSE(w.hero.integrity->IsBeingSquished());
    }
}

}  // namespace
}  // namespace velmar
