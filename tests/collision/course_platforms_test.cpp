/*
 * Plays a complete scene loaded from a file and checks that the hero rides a sliding platform out
 * and back without slipping. The hero is placed on the platform, given a few fixed steps to
 * settle, and then has its sideways offset compared with the settled one in each step. Errors in
 * the log fail the test both after loading and after the run.
 */
#include <gtest/gtest.h>

#include <string>

#include "character/character_controller_base.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "collision/simple_moving_platform.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

// The demo course loads from its file and its sliding platform carries the hero there and back.
TEST(CoursePlatforms, LoadsAndTheSlidingPlatformCarriesTheHero) {
    Log::SetEchoToStderr(false);
    // The log is shared, so lines left by earlier tests would otherwise count as errors of this
    // scene.
    Log::Clear();
    Engine engine;
    UseSceneFiles(engine);
    ASSERT_TRUE(engine.LoadSceneFile(std::string(VELMAR_CONTENT_DIR) + "/scenes/course_platforms.json"));
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    Scene& scene = engine.GetActiveScene();
    SceneObject* hero = scene.FindObject("Hero");
    SceneObject* slider = scene.FindObject("SlidingPlatform");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(slider, nullptr);
    // Shows that the reference to the physics capsule was resolved when the scene was loaded.
    ASSERT_NE(hero->GetComponent<CapsuleVolumeIntegrity>()->m_CapsuleCollider.Get(), nullptr);

    engine.RunFixedStep();
    hero->GetComponent<CharacterControllerBase>()->SetPosition(slider->GetPosition() +
                                                               Vec3(0.0f, 1.25f, 0.0f));
    for (int i = 0; i < 10; ++i) engine.RunFixedStep();
    // Taken once, after settling. Each later step is compared with this value and not with the
    // step before, so slow drift that adds up is caught as well.
    const float offset = hero->GetPosition().x - slider->GetPosition().x;
    const float start = slider->GetPosition().x;
    float furthest = start;
    // Two seconds out and two back.
    for (int i = 0; i < 200; ++i) {
        engine.RunFixedStep();
        furthest = std::max(furthest, slider->GetPosition().x);
        EXPECT_NEAR(hero->GetPosition().x - slider->GetPosition().x, offset, 0.01f) << "step " << i;
    }
    // Without this the test would also pass with a platform that never moved, since the offset
    // would then stay constant too.
    EXPECT_GT(furthest, start + 5.0f);
    EXPECT_FALSE(hero->GetComponent<CapsuleVolumeIntegrity>()->IsBeingSquished());
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace velmar
