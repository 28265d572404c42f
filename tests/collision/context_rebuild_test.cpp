// The collision context is rebuilt only when something it reads changed: the capsule, the character's
// settings, or a collider where its probes reach. On the recorded level routes that is about once a step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "game/flow_report.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/run_report.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

// In the game: the context is asked for at the start of the character's step and after its move (and by
// modules that turn or resize the capsule); a still character asks without rebuilding.
constexpr double kMaxRebuildsPerStep = 1.3;

TEST(ContextRebuild, KeptUntilSomethingItReadsChanges) {
    TestCourse course;
    course.Floor(0.0f);
    SceneObject& farBox = course.Box({30.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    ASSERT_TRUE(hero.IsGrounded());
    ASSERT_FALSE(hero.GetSideCastInfo().m_HasHitSide);

    hero.ResetContextCounts();
    hero.UpdateContextInfo();
    farBox.SetPosition({31.0f, 1.0f, 0.0f});
    hero.UpdateContextInfo();
    EXPECT_EQ(hero.GetContextRequests(), 2u);
    EXPECT_EQ(hero.GetContextRebuilds(), 0u) << "nothing it reads changed";
    // Far more changes elsewhere than the world remembers, asked for between them: still nothing to rebuild.
    for (int i = 0; i < 3000; ++i) {
        farBox.SetPosition({30.0f + static_cast<float>(i % 7), 1.0f, 0.0f});
        hero.UpdateContextInfo();
    }
    EXPECT_EQ(hero.GetContextRebuilds(), 0u) << "changes far away";

    // A wall that appears beside the hero is in the next context.
    SceneObject& wall = course.Wall(0.27f, true);
    hero.UpdateContextInfo();
    EXPECT_EQ(hero.GetContextRebuilds(), 1u);
    EXPECT_TRUE(hero.GetSideCastInfo().m_HasHitSide);
    wall.Destroy();
    hero.UpdateContextInfo();
    EXPECT_FALSE(hero.GetSideCastInfo().m_HasHitSide);

    // clang-format off
    struct Row { const char* what; std::function<void()> change; };
    const Row rows[] = {
        {"the capsule moved", [&] { hero.SetPosition({0.5f, kStandingHeight, 0.0f}); }},
        {"the object moved under it", [&] { hero.GetSceneObject().SetPosition({0.0f, kStandingHeight, 0.0f}); }},
        {"the capsule turned", [&] { hero.SetRotation(Quat::AngleAxis(10.0f, Vec3::Forward())); }},
        {"the capsule upright again", [&] { hero.SetRotation(Quat::Identity()); }},
        {"the capsule resized", [&] {
            hero.SetLength(1.0f, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None); }},
        {"a tunable", [&] { hero.m_MaximumGroundedAngle = 10.0f; }},
        {"the floor moved", [&] { course.GetScene().FindObject("Floor")->SetPosition({0.0f, -0.01f, 0.0f}); }},
        {"the layer mask", [&] { hero.m_LayerMask &= ~1u; }},
    };
    // clang-format on
    for (const Row& row : rows) {
        const uint64_t before = hero.GetContextRebuilds();
        row.change();
        hero.UpdateContextInfo();
        EXPECT_EQ(hero.GetContextRebuilds(), before + 1) << row.what;
        // An object moved under the capsule is taken over by the edge probes during the rebuild, which
        // changes the capsule: that one takes a second rebuild to settle.
        hero.UpdateContextInfo();
        const uint64_t settled = hero.GetContextRebuilds();
        EXPECT_LE(settled, before + 2) << row.what;
        hero.UpdateContextInfo();
        EXPECT_EQ(hero.GetContextRebuilds(), settled) << row.what << ", asked again";
    }
    // The last row took the floor's layer out of the mask: the context says so, and the floor moving is no
    // longer a change it reads.
    EXPECT_FALSE(hero.IsGrounded());
    const uint64_t rebuilds = hero.GetContextRebuilds();
    course.GetScene().FindObject("Floor")->SetPosition({0.0f, 0.0f, 0.0f});
    hero.UpdateContextInfo();
    EXPECT_EQ(hero.GetContextRebuilds(), rebuilds);
}

struct RouteCounts {
    uint64_t steps = 0;
    uint64_t requests = 0;
    uint64_t rebuilds = 0;
    bool finished = false;
};

RouteCounts ReplayRoute(int level) {
    Log::SetEchoToStderr(false);
    // One folder per process: other checkouts may run this suite on the same machine at the same time.
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("velmar_context_rebuild_test." + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    char track[96];
    std::snprintf(track, sizeof track, "%s/tracks/level%02d.track", VELMAR_CONTENT_DIR, level);
    AppOptions options;
    options.level = level;
    options.headless = true;
    options.inputTrack = track;
    options.dataDir = data.string();
    Engine engine;
    RouteCounts counts;
    if (!PrepareRun(engine, options)) return counts;
    Ref<ControlledCapsuleCollider> hero = engine.GetActiveScene().FindComponent<ControlledCapsuleCollider>();
    const auto* flow = dynamic_cast<const FlowRunReporter*>(engine.GetService<RunReporter>());
    if (!hero || !flow) return counts;
    hero.Get()->ResetContextCounts();
    const uint64_t start = engine.GetClock().GetStepCount();
    for (int frame = 0; frame < 20000 && !flow->HasFinished(); ++frame) engine.RunFrame(1.0 / 60.0);
    counts.steps = engine.GetClock().GetStepCount() - start;
    if (ControlledCapsuleCollider* h = hero.Get()) {
        counts.requests = h->GetContextRequests();
        counts.rebuilds = h->GetContextRebuilds();
    }
    counts.finished = flow->HasFinished();
    std::filesystem::remove_all(data);
    return counts;
}

TEST(ContextRebuild, LevelRoutesRebuildAboutOncePerStep) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const RouteCounts c = ReplayRoute(level);
        ASSERT_TRUE(c.finished);
        ASSERT_GT(c.steps, 500u);
        const double perStep = static_cast<double>(c.rebuilds) / static_cast<double>(c.steps);
        EXPECT_LE(perStep, kMaxRebuildsPerStep);
        // Asked for about twice a step, as the character's step does; the check saves a rebuild each time.
        EXPECT_GT(c.requests, c.rebuilds + c.steps / 2);
        std::printf("level %d: %llu steps, %.3f context requests and %.3f rebuilds per step\n", level,
                    static_cast<unsigned long long>(c.steps),
                    static_cast<double>(c.requests) / static_cast<double>(c.steps), perStep);
    }
}

}  // namespace
}  // namespace velmar
