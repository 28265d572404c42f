/*
 * Runs a capsule through a checkpoint's trigger on a small test course and reads the lamp's bulb
 * and spark emitter to see what changed. LampCourse wires the pieces together, the first test
 * crosses the trigger forwards and back, and the second crosses it with an object that lacks the
 * hero's tag.
 */
#include "presentation/checkpoint_lamp.hpp"

#include <gtest/gtest.h>

#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

struct LampCourse {
    TestCourse course;
    CheckpointLamp* lamp = nullptr;
    MeshRenderer* bulb = nullptr;
    ParticleSystem* sparks = nullptr;

    LampCourse() {
        course.Floor(0.0f);
        SceneObject& checkpoint = course.Trigger({3.0f, 2.0f, 0.0f}, {1.0f, 4.0f, 4.0f}, "Checkpoint1");
        SceneObject* post = course.GetScene().CreateObject("CheckpointLamp");
        bulb = post->AddComponent<MeshRenderer>();
        sparks = post->AddComponent<ParticleSystem>();
        // Neither self-starting nor looping, the emitter stays empty until the lamp fires it, so a
        // particle count above zero is the lamp's doing.
        sparks->m_PlayOnAwake = false;
        sparks->m_Looping = false;
        sparks->m_Burst = 10;
        lamp = checkpoint.AddComponent<CheckpointLamp>();
        lamp->m_Lamp = bulb;
        lamp->m_Sparks = sparks;
    }
    // Runs the capsule across the checkpoint, one engine step per move.
    void RunAcross(ControlledCapsuleCollider& hero) {
        for (int i = 0; i < 30; ++i) {
            course.Move(hero, {10.0f, 0.0f});
            course.Step();
        }
    }
};

TEST(CheckpointLamp, LightsOnceWhenTheHeroReachesTheCheckpoint) {
    LampCourse c;
    // Copied by value before the run, so the later comparison is with the unlit colour.
    const Color dim = c.bulb->m_Color;
    ControlledCapsuleCollider& hero = c.course.AddHero({0.0f, kStandingHeight, 0.0f});
    EXPECT_FALSE(c.lamp->IsLit());
    c.RunAcross(hero);
    ASSERT_TRUE(c.lamp->IsLit());
    EXPECT_EQ(c.bulb->m_Color, c.lamp->m_LitColor);
    EXPECT_NE(c.bulb->m_Color, dim);
    EXPECT_FLOAT_EQ(c.bulb->m_Emission, c.lamp->m_LitEmission);
    EXPECT_GT(c.sparks->ParticleCount(), 0) << "a burst of sparks";
    // Lit for good: running back through it changes nothing and bursts no more sparks.
    c.sparks->Clear();
    for (int i = 0; i < 30; ++i) {
        c.course.Move(hero, {-10.0f, 0.0f});
        c.course.Step();
    }
    EXPECT_TRUE(c.lamp->IsLit());
    EXPECT_EQ(c.sparks->ParticleCount(), 0);
}

TEST(CheckpointLamp, StaysDimForAnythingButTheHero) {
    LampCourse c;
    ControlledCapsuleCollider& other = c.course.AddHero({0.0f, kStandingHeight, 0.0f});
    // The tag changes before the run and the capsule then takes the same path that lights the lamp
    // above, so staying dim comes down to the tag.
    other.GetSceneObject().SetTag("Untagged");
    c.RunAcross(other);
    EXPECT_FALSE(c.lamp->IsLit());
    EXPECT_EQ(c.sparks->ParticleCount(), 0);
}

}  // namespace
}  // namespace velmar
