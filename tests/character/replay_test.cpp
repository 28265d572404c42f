// A 20-second run on the walking course, played by hand through a live device with frames and steps
// interleaved at random, is recorded; its track replays at other frame rates to the same state hash.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "character/hero_report.hpp"
#include "input/input_recording.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "support/fake_input_device.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

// The content directory is a macro that must expand to a string when this is built.
const std::string kCourse = std::string(VELMAR_CONTENT_DIR) + "/scenes/course_walk.json";
constexpr uint64_t kSteps = 1000;  // 20 s at 0.02 s

using HandDevice = test::FakeInputDevice;

// Filled while the engine is still alive and compared after it is gone.
struct RunResult {
    uint64_t hash;
    RunReport report;
};

HeroRunReporter& LoadCourse(Engine& engine, std::unique_ptr<InputDevice> device) {
    Log::SetEchoToStderr(false);
    UseSceneFiles(engine);
    // The service is registered under its base type, so the reference comes back as RunReporter.
    // The cast down is valid because the object passed in is a HeroRunReporter.
    auto& reporter =
        static_cast<HeroRunReporter&>(engine.AddService<RunReporter>(std::make_unique<HeroRunReporter>()));
    engine.AddService(std::make_unique<InputService>(std::move(device)));
    // Both services are in place before the scene loads. An ASSERT would not compile here, since
    // it needs a function returning void.
    EXPECT_TRUE(engine.LoadSceneFile(kCourse));
    return reporter;
}

// Frames at a steady rate, then single steps up to exactly `steps`.
RunResult Replay(const InputTrack& track, double frameDelta, uint64_t steps) {
    Engine engine;
    HeroRunReporter& reporter = LoadCourse(engine, std::make_unique<ScriptedInputDevice>(track));
    // An upper estimate of the steps in one frame, so that whole frames cannot run past the
    // target. For 0.11 s and a step of 0.02 s it is 5 + 2 = 7; the single steps then close the
    // gap.
    const auto perFrame = static_cast<uint64_t>(frameDelta / engine.GetClock().GetFixedStep()) + 2;
    while (engine.GetClock().GetStepCount() + perFrame < steps) engine.RunFrame(frameDelta);
    while (engine.GetClock().GetStepCount() < steps) engine.RunFixedStep();
    return {reporter.GetHash(), CollectRunReport(engine)};
}

TEST(ReplayTest, ARecordedTwentySecondRunReplaysToTheSameHash) {
    InputTrack track;
    RunResult live;
    float maxHeight = 0.0f;
    {
        Engine engine;
        auto hand = std::make_unique<HandDevice>();
        // Taken before the pointer is moved. Moving a unique_ptr leaves the device where it is, so
        // the test can go on pressing buttons.
        HandDevice& device = *hand;
        HeroRunReporter& reporter = LoadCourse(engine, std::move(hand));
        auto& recording = engine.AddService(std::make_unique<InputRecording>("course_walk", 1, 0.02));
        SceneObject* hero = engine.GetActiveScene().FindObject("Hero");
        ASSERT_NE(hero, nullptr);
        // A fixed seed repeats the same rolls on each run.
        std::mt19937 rng(5);
        // Some frames are shorter than a 0.02 s step and some longer than two.
        std::uniform_real_distribution<double> delta(0.004, 0.045);
        bool held = false;
        while (engine.GetClock().GetStepCount() < kSteps) {
            // Presses and releases last for one frame and are cleared; the axis keeps its value
            // until another roll changes it.
            device.down.clear();
            device.up.clear();
            const unsigned roll = rng() % 40;
            // The cast to int comes before the subtraction, because 0 - 1 in unsigned arithmetic
            // would wrap to a huge number. The results are -1, 0 and 1.
            if (roll == 0) device.axes["Horizontal"] = static_cast<float>(static_cast<int>(rng() % 3) - 1);
            // The held flag makes presses and releases alternate.
            if (roll == 1 || roll == 2) {
                (held ? device.up : device.down).insert("Jump");
                held = !held;
            }
            if (roll == 3 && !held) {
                device.down.insert("Jump");  // a tap inside one frame
                device.up.insert("Jump");
            }
            ++device.id;
            engine.RunFrame(delta(rng));
            maxHeight = std::max(maxHeight, hero->GetPosition().y);
        }
        // The last frame can take several steps and pass kSteps, so the replays aim at the
        // reported step count instead.
        live = {reporter.GetHash(), CollectRunReport(engine)};
        // Copied by value, since the recording belongs to the engine, which ends with this block.
        track = *recording.GetTrack();
    }
    EXPECT_GT(maxHeight, 3.0f) << "the run jumps";
    std::string error;
    // Going through the text form makes the replay depend on formatting and parsing as well.
    auto parsed = ParseTrack(FormatTrack(track), "run.track", &error);
    ASSERT_TRUE(parsed) << error;
    for (double frameDelta : {1.0 / 60.0, 0.02, 1.0 / 144.0, 0.11}) {
        SCOPED_TRACE(frameDelta);
        const RunResult r = Replay(*parsed, frameDelta, live.report.steps);
        EXPECT_EQ(r.report.steps, live.report.steps);
        EXPECT_EQ(r.hash, live.hash);
        // Compared exactly, without a tolerance: a replay has to give the same floats.
        EXPECT_EQ(r.report.hero->position, live.report.hero->position);
        EXPECT_EQ(r.report.hero->velocity, live.report.hero->velocity);
    }
}

}  // namespace
}  // namespace velmar
