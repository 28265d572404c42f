// The level camera keeps the hero in the middle of the picture: every recorded route replayed, and at every
// drawn frame the hero (projected with that frame's camera) stays inside the middle 70 % across and between
// 15 % and 85 % down, in a 16:9 window and in the two phone shapes the README names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "collision/controlled_capsule_collider.hpp"
#include "game/headless_game.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "levelc/content_build.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/log.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/renderer.hpp"

namespace velmar {
namespace {

constexpr float kMinShare = 0.15f, kMaxShare = 0.85f;

struct Window {
    int width, height;
};

// Running right at least this fast, the camera looks ahead of him: he is left of the picture's middle from
// the first frame on, except where the route really turned round (he ran left for kTurnedRound frames): the
// look-ahead then comes round across the picture, which takes kComeRound frames of running right.
constexpr float kRunningFrom = 15.0f, kMovingFrom = 2.0f;
constexpr int kTurnedRound = 30, kComeRound = 30;  // frames, 0.5 s each

// The widest the hero strays from the picture's middle over a route, as shares of the picture.
struct Framing {
    float minX = 1, maxX = 0, minY = 1, maxY = 0;
    int frames = 0;
    bool feetAndHeadInside = true;
    // Across, while he runs right at the running speed (see kComeRound): the camera looks ahead, so he is
    // left of the middle.
    float maxXRunning = 0;
};

Framing FrameRoute(int level, const std::filesystem::path& trackFile, Window window) {
    Log::SetEchoToStderr(false);
    std::string error;
    std::optional<InputTrack> track = ReadTrack(trackFile, &error);
    EXPECT_TRUE(track) << error;
    if (!track) return {};
    Engine engine;
    const int64_t endStep = track->EndStep();
    UseHeadlessGame(engine, std::move(*track), VELMAR_CONTENT_DIR);
    NullRenderer renderer;
    renderer.SetViewport(window.width, window.height);
    RenderService& render = engine.AddService(std::make_unique<RenderService>(renderer, engine.Art()));
    FindPrefs(engine)->SetInt(prefkey::kLevelAt, level + 1);
    EXPECT_TRUE(engine.LoadScene(level + 1));
    Scene* scene = &engine.GetActiveScene();
    SceneObject* visual = scene->FindObject("Visual");
    if (!visual) {
        ADD_FAILURE() << "level " << level << " has no hero visual";
        return {};
    }
    const auto* collider = scene->FindObject("Hero")->GetComponent<ControlledCapsuleCollider>();
    Framing f;
    int runningFrames = 0;  // frames in a row at the running speed to the right
    int leftFrames = 0;     // frames in a row moving left
    bool comingRound = false;
    // Every frame until the level is left (the route's end, a death, or the results scene replacing it).
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep) {
        engine.RunFrame(1.0 / 60.0);
        if (&engine.GetActiveScene() != scene || !visual->IsAlive()) break;
        if (engine.GetClock().GetTimeScale() == 0.0f) break;
        const CameraView& cam = render.LastDrawList().camera;
        const Vec3 feet = visual->GetPosition();
        const ScreenPoint middle = WorldToScreen(cam, window.width, window.height, feet + Vec3{0, 1, 0});
        const ScreenPoint low = WorldToScreen(cam, window.width, window.height, feet);
        const ScreenPoint high = WorldToScreen(cam, window.width, window.height, feet + Vec3{0, 2, 0});
        const float x = middle.x / static_cast<float>(window.width);
        const float y = middle.y / static_cast<float>(window.height);
        f.minX = std::min(f.minX, x);
        f.maxX = std::max(f.maxX, x);
        f.minY = std::min(f.minY, y);
        f.maxY = std::max(f.maxY, y);
        f.feetAndHeadInside = f.feetAndHeadInside && middle.visible && low.y <= window.height && high.y >= 0;
        const float vx = collider->GetVelocity().x;
        runningFrames = vx > kRunningFrom ? runningFrames + 1 : 0;
        leftFrames = vx < -kMovingFrom ? leftFrames + 1 : 0;
        if (leftFrames >= kTurnedRound) comingRound = true;
        if (runningFrames >= kComeRound) comingRound = false;
        if (runningFrames > 0 && !comingRound) f.maxXRunning = std::max(f.maxXRunning, x);
        ++f.frames;
    }
    return f;
}

TEST(CameraFraming, TheHeroStaysInTheMiddleOfThePictureOverEveryRoute) {
    std::string error;
    const auto content = levels::BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    for (const Window window : {Window{1280, 720}, Window{2340, 1080}, Window{720, 1560}}) {
        for (const levels::LevelSource& level : content->levels) {
            char name[32];
            std::snprintf(name, sizeof name, "level%02d.track", level.number);
            const auto track = std::filesystem::path(VELMAR_CONTENT_DIR) / "tracks" / name;
            const Framing f = FrameRoute(level.number, track, window);
            const std::string where = std::string(name) + " at " + std::to_string(window.width) + "x" +
                                      std::to_string(window.height);
            EXPECT_GT(f.frames, 500) << where;
            EXPECT_GE(f.minX, kMinShare) << where;
            EXPECT_LE(f.maxX, kMaxShare) << where;
            EXPECT_GE(f.minY, kMinShare) << where;
            EXPECT_LE(f.maxY, kMaxShare) << where;
            EXPECT_TRUE(f.feetAndHeadInside) << where;
            // Left of the middle with a margin (0.36 at most over every route today, 0.42 in the last frames
            // of coming round; a camera whose follow trails him by its lag puts him near 0.44 in portrait,
            // one that does not look ahead at 0.59).
            EXPECT_LT(f.maxXRunning, 0.47f) << where << ": the camera looks ahead of a running hero";
        }
    }
}

}  // namespace
}  // namespace velmar
