#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "character/hero_report.hpp"
#include "level/rotator.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/run_report.hpp"
#include "platform/scene_file.hpp"
#include "support/scripted_controller.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::TestCourse;

struct RunResult {
    uint64_t hash = 0;
    uint64_t steps = 0;
    RunReport report;
};

// A course with steps, a slope, walls and a gap, the hero walking back and forth under gravity, run through
// the engine's own loop at a virtual 60 Hz.
RunResult RunCourse(float speed) {
    TestCourse course;
    Engine& engine = course.GetEngine();
    auto& reporter =
        static_cast<HeroRunReporter&>(engine.AddService<RunReporter>(std::make_unique<HeroRunReporter>()));
    course.Floor(0.0f, -8.0f, 3.0f);
    course.Floor(0.0f, 4.0f, 12.0f);
    course.Block(1.0f, 2.0f, 0.0f, 0.3f);
    course.Slope({6.0f, 0.0f, 0.0f}, 30.0f, 3.0f);
    course.Wall(-7.0f, false);
    course.Wall(11.0f, true);
    course.Ceiling(3.0f, -3.0f, -1.0f);
    auto& hero = course.AddHero({0.0f, 1.5f, 0.0f});
    auto* controller = hero.GetSceneObject().AddComponent<test::ScriptedController>();
    controller->m_ControlledCollider = &hero;
    controller->m_Script = test::WalkPattern(speed, 120);
    while (engine.GetClock().GetStepCount() < 600) engine.RunFrame(1.0 / 60.0);
    return {reporter.GetHash(), reporter.GetHashedSteps(), CollectRunReport(engine)};
}

TEST(Determinism, TwoRunsOfTheSameCourseGiveTheSameStateHash) {
    const RunResult a = RunCourse(6.0f);
    const RunResult b = RunCourse(6.0f);
    EXPECT_EQ(a.steps, 600u);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.hash, b.hash) << std::hex << a.hash << " vs " << b.hash;
    ASSERT_TRUE(a.report.hash.has_value());
    EXPECT_EQ(*a.report.hash, a.hash);
    ASSERT_TRUE(a.report.hero.has_value());
    EXPECT_EQ(a.report.hero->position, b.report.hero->position);
    EXPECT_EQ(a.report.hero->runningModule, "Default");
    EXPECT_EQ(a.report.hero->spriteState, "Scripted");
    // A different walk is a different run.
    EXPECT_NE(RunCourse(6.5f).hash, a.hash);
}

// A committed route played through the engine's own loop as a headless run plays it: no renderer, a
// virtual 60 Hz clock, the route's seed and step length, until the route ends. Returns the state hash.
uint64_t PlayRoute(const std::string& scene, const std::string& route, uint64_t& o_Steps) {
    std::string error;
    std::optional<InputTrack> track =
        ReadTrack(std::string(VELMAR_CONTENT_DIR) + "/tracks/" + route + ".track", &error);
    EXPECT_TRUE(track) << error;
    if (!track) return 0;
    Log::SetEchoToStderr(false);
    Engine engine;
    engine.GetClock().SetFixedStep(track->fixedStep);
    engine.GetRandom().Seed(track->seed);
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    auto& reporter =
        static_cast<HeroRunReporter&>(engine.AddService<RunReporter>(std::make_unique<HeroRunReporter>()));
    const auto last = static_cast<uint64_t>(track->EndStep() - 1);
    engine.AddService(
        std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(std::move(*track))));
    EXPECT_TRUE(engine.LoadSceneFile(std::string(VELMAR_CONTENT_DIR) + "/scenes/" + scene + ".json"));
    while (engine.GetClock().GetStepCount() < last) engine.RunFrame(1.0 / 60.0, last);
    o_Steps = reporter.GetHashedSteps();
    return reporter.GetHash();
}

// The golden runs: their state hashes are committed, so a change that alters the simulation is seen in
// review, not only one that makes two runs differ. On an intended change, take the values this test prints
// (the README's development section says how).
TEST(Determinism, GoldenRoutesKeepTheirCommittedStateHashes) {
    struct Golden {
        const char* scene;
        const char* route;
        uint64_t steps;
        uint64_t hash;
    };
    // clang-format off
    const Golden runs[] = {
        {"course_walk",      "walk_and_jump",         1000, 0x490988c78b9b892full},
        {"course_platforms", "course_platforms_ride",  480, 0x7f3960d5cb4ccf4full},
    };
    // clang-format on
    for (const Golden& g : runs) {
        uint64_t steps = 0;
        const uint64_t hash = PlayRoute(g.scene, g.route, steps);
        EXPECT_EQ(steps, g.steps) << g.route << " on " << g.scene;
        EXPECT_EQ(hash, g.hash) << g.route << " on " << g.scene << " now hashes to 0x" << std::hex << hash
                                << " over " << std::dec << steps << " steps";
    }
}

// The state hash is the whole scene's: a rotator turning faster, or a body dropped from a little higher, far
// from a hero who stands still, is another run.
TEST(Determinism, TheStateHashCoversMoversAndBodiesNotTheHeroAlone) {
    auto run = [](float degreesPerSecond, float bodyHeight) {
        TestCourse course;
        Engine& engine = course.GetEngine();
        auto& reporter = static_cast<HeroRunReporter&>(
            engine.AddService<RunReporter>(std::make_unique<HeroRunReporter>()));
        course.Floor(0.0f);
        course.Box({30.0f, 4.0f, 0.0f}, {4.0f, 0.5f, 1.0f}, 0.0f, "Sail")
            .AddComponent<Rotator>()
            ->m_MovementSpeed = degreesPerSecond;
        course.Box({-30.0f, bodyHeight, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, "Crate").AddComponent<Rigidbody>();
        auto& hero = course.AddHero({0.0f, test::kStandingHeight, 0.0f});
        auto* controller = hero.GetSceneObject().AddComponent<test::ScriptedController>();
        controller->m_ControlledCollider = &hero;
        while (engine.GetClock().GetStepCount() < 120) engine.RunFrame(1.0 / 60.0);
        return std::pair{reporter.GetHash(), CollectRunReport(engine).hero->position};
    };
    const auto base = run(30.0f, 6.0f);
    EXPECT_EQ(run(30.0f, 6.0f).first, base.first);
    for (const auto& other : {run(45.0f, 6.0f), run(30.0f, 6.5f)}) {
        EXPECT_EQ(other.second, base.second) << "the hero did the same";
        EXPECT_NE(other.first, base.first) << "but the scene did not";
    }
}

TEST(Determinism, TheStepHashFoldsPositionVelocityAndModuleInOrder) {
    const uint64_t h = HeroRunReporter::HashStep(kStateHashSeed, {1, 2, 3}, {4, 5}, "Default");
    EXPECT_EQ(h, HeroRunReporter::HashStep(kStateHashSeed, {1, 2, 3}, {4, 5}, "Default"));
    EXPECT_NE(h, HeroRunReporter::HashStep(kStateHashSeed, {1, 2, 3}, {5, 4}, "Default"));
    EXPECT_NE(h, HeroRunReporter::HashStep(kStateHashSeed, {1, 2, 3}, {4, 5}, "Crouch"));
    EXPECT_NE(h, HeroRunReporter::HashStep(kStateHashSeed, {1, 2, -3}, {4, 5}, "Default"));
    // -0 and +0 are different states for a replay: the bits are hashed, not the values.
    EXPECT_NE(HeroRunReporter::HashStep(kStateHashSeed, {0, 0, 0}, {0, 0}, ""),
              HeroRunReporter::HashStep(kStateHashSeed, {-0.0f, 0, 0}, {0, 0}, ""));
}

}  // namespace
}  // namespace velmar
