// The finish line of every level catches the hero however high he crosses it, and the level goes on as solid
// ground past it: each level's recorded route is followed until the finish is a jump's reach ahead, then the
// track holds right and jumps as high as the hero can, so that he is at the top of his jump over the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "collision/controlled_capsule_collider.hpp"
#include "game/build_list.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "levelc/content_build.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

// A full running jump peaks 10.56 above its take-off. The feet must cross the line well above 4, where a
// trigger as tall as a checkpoint's ends.
constexpr float kHighOverTheLine = 6.0f;
// Steps the jump track holds right and jump for: long enough to land and run on past the line.
constexpr int64_t kJumpSteps = 200;

struct LevelRun {
    std::unique_ptr<Engine> engine;
    FinishLevel* finish = nullptr;
    SceneObject* hero = nullptr;
};

LevelRun StartLevel(int level, InputTrack track) {
    Log::SetEchoToStderr(false);
    LevelRun run;
    run.engine = std::make_unique<Engine>();
    Engine& engine = *run.engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.GetClock().SetFixedStep(track.fixedStep);
    engine.GetRandom().Seed(track.seed);
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    engine.AddService<InputService>(
        std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(std::move(track))));
    UseUi(engine);
    // The game's sounds, made once for all the runs of the test.
    static const std::vector<AudioClip> clips = SynthesizeDefaultClips();
    std::unique_ptr<AudioDevice> audio = AudioDevice::Create(/*silent=*/true);
    for (const AudioClip& clip : clips) audio->AddClip(clip);
    engine.AddService<AudioService>(std::make_unique<AudioService>(std::move(audio)));
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    engine.SetBuildList(GameBuildList(std::string(VELMAR_CONTENT_DIR) + "/scenes"));
    FindPrefs(engine)->SetInt(prefkey::kLevelAt, level + 1);
    EXPECT_TRUE(engine.LoadScene(level + 1));
    run.finish = engine.GetActiveScene().FindComponent<FinishLevel>();
    const auto heroes = engine.GetActiveScene().FindObjectsWithTag("Player");
    run.hero = heroes.empty() ? nullptr : heroes[0];
    return run;
}

// Along the hero's run, how far the finish line is ahead of him (the corners turn the world, so the line
// counts only once it lies in his plane).
std::optional<float> LineAhead(const LevelRun& run) {
    const Vec3 line = run.finish->GetSceneObject().GetPosition();
    const Vec3 hero = run.hero->GetPosition();
    if (std::fabs(line.z - hero.z) > 0.5f) return std::nullopt;
    return line.x - hero.x;
}

// The route up to `step`, then right held from `step` on, with a jump pressed at `jumpStep` (0: none) and
// held after it.
InputTrack TakeOver(const InputTrack& route, int64_t step, int64_t jumpStep) {
    InputTrack t = route;
    std::erase_if(t.runs, [&](const TrackRun& r) { return r.start >= step; });
    if (!t.runs.empty()) {
        TrackRun& last = t.runs.back();
        last.count = std::min(last.count, step - last.start);
    }
    if (std::find(t.buttonNames.begin(), t.buttonNames.end(), "Jump") == t.buttonNames.end()) {
        t.buttonNames.push_back("Jump");
        for (TrackRun& r : t.runs) r.values.buttons.push_back({});
    }
    const auto axis = std::find(t.axisNames.begin(), t.axisNames.end(), "Horizontal") - t.axisNames.begin();
    const auto jump = std::find(t.buttonNames.begin(), t.buttonNames.end(), "Jump") - t.buttonNames.begin();
    TrackStep right = t.Neutral();
    if (axis < static_cast<long>(right.axes.size())) right.axes[static_cast<size_t>(axis)] = 1.0f;
    if (jumpStep <= step) {
        t.runs.push_back({step, kJumpSteps, right});
        return t;
    }
    TrackStep held = right;
    held.buttons[static_cast<size_t>(jump)].held = true;
    TrackStep press = held;
    press.buttons[static_cast<size_t>(jump)].pressed = true;
    t.runs.push_back({step, jumpStep - step, right});
    t.runs.push_back({jumpStep, 1, press});
    t.runs.push_back({jumpStep + 1, kJumpSteps, held});
    return t;
}

// Runs a track until the finish, a death or `until`; calls `sample` after every step.
template <class F>
bool RunUntil(LevelRun& run, int64_t until, F sample) {
    Engine& engine = *run.engine;
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) < until && !run.finish->HasFinished()) {
        const uint64_t before = engine.GetClock().GetStepCount();
        engine.RunFrame(1.0 / 60.0);
        if (engine.GetClock().GetTimeScale() == 0.0f) return false;
        if (engine.GetClock().GetStepCount() != before)
            sample(static_cast<int64_t>(engine.GetClock().GetStepCount()));
    }
    return true;
}

// Height of a held jump `t` seconds after take-off (jump speed 32, gravity 50).
float JumpHeight(float t) { return 32.0f * t - 25.0f * t * t; }

// A track that follows the route, then holds right and jumps from where the jump is highest over the line:
// the route is followed until the line is `takeOverAt` ahead, then right is held, and of the steps he stands
// on before the line the one whose jump crosses it highest takes the press. The route may be in the air near
// the line (it jumps a hill), so takeovers further back are tried too, and the highest crossing of all wins.
std::optional<InputTrack> JumpOverTheLine(int level, const InputTrack& route) {
    std::optional<InputTrack> track;
    float best = 0.0f;
    for (float takeOverAt : {14.0f, 18.0f, 22.0f, 26.0f, 30.0f}) {
        int64_t takeOver = 0;
        {
            LevelRun run = StartLevel(level, route);
            if (!run.finish || !run.hero) return std::nullopt;
            RunUntil(run, route.EndStep(), [&](int64_t step) {
                const std::optional<float> ahead = LineAhead(run);
                if (!takeOver && ahead && *ahead <= takeOverAt) takeOver = step + 1;
            });
        }
        if (!takeOver) continue;
        int64_t jump = 0;
        LevelRun run = StartLevel(level, TakeOver(route, takeOver, 0));
        const SceneObject& line = run.finish->GetSceneObject();
        const float lineGround = line.GetPosition().y - line.GetLocalScale().y * 0.5f;
        auto* collider = run.hero->GetComponent<ControlledCapsuleCollider>();
        RunUntil(run, takeOver + kJumpSteps, [&](int64_t step) {
            const std::optional<float> ahead = LineAhead(run);
            const float vx = collider->GetVelocity().x;
            // Only steps after the takeover can take the press (a dash carries him past the nearer takeovers).
            if (step < takeOver) return;
            if (!ahead || *ahead <= 0.0f || !collider->IsGrounded() || vx <= 1.0f) return;
            const float feet = run.hero->GetPosition().y - 1.0f - lineGround;
            const float atLine = feet + JumpHeight(*ahead / vx);
            if (atLine > best) {
                best = atLine;
                jump = step + 1;
            }
        });
        if (jump) track = TakeOver(route, takeOver, jump);
    }
    return track;
}

TEST(FinishLineCatch, AJumpAsHighAsTheHeroCanOverTheLineFinishesEveryLevel) {
    std::string error;
    const auto content = levels::BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    for (const levels::LevelSource& level : content->levels) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.track", level.number);
        const auto file = std::filesystem::path(VELMAR_CONTENT_DIR) / "tracks" / name;
        std::optional<InputTrack> route = ReadTrack(file, &error);
        ASSERT_TRUE(route) << error;
        const std::optional<InputTrack> track = JumpOverTheLine(level.number, *route);
        ASSERT_TRUE(track) << name << ": no point of the route to jump over the finish from";

        LevelRun run = StartLevel(level.number, *track);
        ASSERT_TRUE(run.finish && run.hero) << name;
        const SceneObject& line = run.finish->GetSceneObject();
        const float lineGround = line.GetPosition().y - line.GetLocalScale().y * 0.5f;
        float heightAtLine = 0.0f;
        const bool died = !RunUntil(run, track->EndStep(), [&](int64_t) {
            const std::optional<float> ahead = LineAhead(run);
            if (ahead && std::fabs(*ahead) < 1.0f)
                heightAtLine = std::max(heightAtLine, run.hero->GetPosition().y - 1.0f - lineGround);
        });
        EXPECT_FALSE(died) << name;
        EXPECT_TRUE(run.finish->HasFinished()) << name;
        const auto* sound = line.GetComponent<AudioSource>();
        EXPECT_TRUE(sound && sound->IsPlaying()) << name << ": the finish plays its sound";
        // The jump really went over the line near its top, far above a short trigger.
        EXPECT_GT(heightAtLine, kHighOverTheLine) << name;
    }
}

}  // namespace
}  // namespace velmar
