// A headless run's picture shows its last step as simulated: the hero and the camera draw ahead of the last
// step by the frame time past it, so the frame that runs the last step must end at that step's time, at
// any virtual frame rate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "presentation/sprite_animator.hpp"

namespace velmar {
namespace {

TEST(HeadlessPicture, TheLastFrameEndsOnTheLastStepSoTheHeroIsDrawnWhereItStands) {
    struct Case {
        int64_t steps;
        double frameRate;
    };
    // clang-format off
    // At 60 Hz step 101 runs in a frame that would end 2/3 of a step past it; at 7 Hz the frame that runs
    // step 251 would end 6 steps past it (the run stops stepping there, the clock would not).
    const Case cases[] = {{101, 60.0}, {251, 7.0}, {333, 60.0}, {400, 1000.0}};
    // clang-format on
    Log::SetEchoToStderr(false);
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("velmar_headless_picture_test." + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps at " << c.frameRate << " Hz");
        std::filesystem::remove_all(data);
        AppOptions options;
        options.headless = true;
        options.sceneFile = std::string(VELMAR_CONTENT_DIR) + "/scenes/course_moves.json";
        options.inputTrack = std::string(VELMAR_CONTENT_DIR) + "/tracks/course_moves.track";
        options.steps = c.steps;
        options.virtualFrameRate = c.frameRate;
        options.dataDir = data.string();
        Engine engine;
        std::optional<RunSetup> run = PrepareRun(engine, options);
        ASSERT_TRUE(run);
        RunHeadless(engine, options, *run, /*picture=*/true);
        const Clock& clock = engine.GetClock();
        EXPECT_EQ(clock.GetStepCount(), static_cast<uint64_t>(c.steps));
        EXPECT_NEAR(clock.GetFrameTime(), clock.GetFixedTime(), 1e-9);
        SpriteAnimator* sprite = engine.GetActiveScene().FindComponent<SpriteAnimator>();
        auto* capsule = engine.GetActiveScene().FindComponent<ControlledCapsuleCollider>();
        ASSERT_TRUE(sprite && capsule);
        EXPECT_GT(capsule->GetVelocity().Length(), 1.0f) << "a standing hero would show nothing";
        const Vec3 drawn = sprite->GetInterpolatedPosition();
        const Vec3 simulated = capsule->GetCapsuleTransform().GetPosition();
        EXPECT_LT(Distance(drawn, simulated), 1e-4f) << "drawn ahead of the last step";
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace velmar
