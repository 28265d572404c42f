// The recorded routes of levels 1 and 2 replayed with the silent audio device, which counts every play per
// clip: each jump, landing, footstep, checkpoint and the finish reaches an audio source, as often as the play
// asks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "game/build_list.hpp"
#include "game/headless_game.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/log.hpp"
#include "presentation/checkpoint_lamp.hpp"
#include "presentation/landing_sound.hpp"

namespace velmar {
namespace {

// What the route did, watched from outside the sound code.
class RouteWatcher : public Component {
public:
    // Runs in the General phase of each fixed step, so ground contact and speed are sampled once
    // per step. Animation state is read per frame in OnLateFrame instead.
    StepPhase GetStepPhase() const override { return StepPhase::General; }
    void OnFixedStep() override {
        const bool grounded = collider->IsGrounded();
        // A landing is the change from airborne to grounded, judged by the vertical speed saved
        // one step earlier. With minImpact at 3, a saved speed of -5 counts and one of -2 does
        // not.
        if (grounded && !wasGrounded && -lastVelocityY >= minImpact) ++landings;
        // Saved only after the test above: written before it, wasGrounded would equal grounded and
        // no landing would ever count.
        wasGrounded = grounded;
        lastVelocityY = collider->GetVelocity().y;
    }
    void OnLateFrame() override {
        const std::string& state = animator->CurrentState();
        const bool running = state == "Run" || state == "Sprint";
        if (running) runSeconds += static_cast<float>(GetEngine().GetClock().GetFrameDelta());
        // Run and Sprint form one stretch, so changing between them does not start another; only
        // coming from some other state does.
        if (running && !wasRunning) ++runStretches;
        wasRunning = running;
    }

    // Both pointers are borrowed and must be set before the first frame, because the callbacks use
    // them without a null check.
    ControlledCapsuleCollider* collider = nullptr;
    Animator* animator = nullptr;
    float minImpact = 0.0f;
    int landings = 0;
    // Starts true so that a hero who stands on the ground at the start is not counted as landing.
    bool wasGrounded = true;
    float lastVelocityY = 0.0f;
    float runSeconds = 0.0f;
    int runStretches = 0;
    bool wasRunning = false;
};

// Replays one track and compares the device's play counts with counts taken independently: the
// jump event, the watcher and the lit lamps. A failed ASSERT leaves only this function, so the
// caller still goes on to the next level.
void ReplayAndCountSounds(int level, int minCheckpoints) {
    SCOPED_TRACE("level " + std::to_string(level));
    Log::SetEchoToStderr(false);
    Log::Clear();
    // A static flag outlives any one engine, so each replay sets it rather than rely on what ran
    // before.
    TimeManager::start = true;
    const std::string content = VELMAR_CONTENT_DIR;
    std::string error;
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", level);
    std::optional<InputTrack> track = ReadTrack(content + "/tracks/" + name + ".track", &error);
    ASSERT_TRUE(track) << error;
    Engine engine;
    // Read before the track is moved into the game on the next line.
    const int64_t endStep = track->EndStep();
    UseHeadlessGame(engine, std::move(*track), content);
    auto device = std::make_unique<NullAudioDevice>();
    device->AddDefaultClips();
    // Taken before the device is handed over; moving the unique_ptr leaves the device itself at
    // the same address.
    NullAudioDevice* audio = device.get();
    engine.AddService<AudioService>(std::make_unique<AudioService>(std::move(device)));
    // The list up to this level only.
    std::vector<BuildEntry> build = GameBuildList(content + "/scenes");
    build.resize(kFirstLevelBuildIndex + level);
    engine.SetBuildList(build);
    FindPrefs(engine)->SetInt(prefkey::kLevelAt, level + 1);
    // A level's build index is its number plus one: level 2 loads index 3.
    ASSERT_TRUE(engine.LoadScene(level + 1));
    Scene& scene = engine.GetActiveScene();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    SceneObject* hero = scene.FindObjectsWithTag("Player").at(0);
    auto* controller = hero->GetComponent<GroundedCharacterController>();
    int jumps = 0;
    controller->OnJump.AddListener([&] { ++jumps; });
    auto* watcher = scene.CreateObject("Watcher")->AddComponent<RouteWatcher>();
    watcher->collider = hero->GetComponent<ControlledCapsuleCollider>();
    watcher->animator = scene.FindComponent<Animator>();
    // Shares the sound's own threshold, so the watcher and the sound agree on which landings are
    // hard enough.
    watcher->minImpact = scene.FindComponent<LandingSound>()->m_MinImpactSpeed;
    // The lookup takes an animator from the whole scene; this makes sure that it is the one on the
    // Visual object.
    ASSERT_EQ(watcher->animator->GetSceneObject().GetName(), "Visual");

    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished())
        engine.RunFrame(1.0 / 60.0);
    ASSERT_TRUE(finish->HasFinished());
    int lamps = 0;
    for (SceneObject* o : scene.GetObjects())
        if (const CheckpointLamp* lamp = o->GetComponent<CheckpointLamp>(); lamp && lamp->IsLit()) ++lamps;

    const int footsteps = audio->GetPlayCount("Footstep1") + audio->GetPlayCount("Footstep2");
    const float expectedSteps = watcher->runSeconds * 4.0f;  // two foot contacts in each half-second cycle
    EXPECT_GE(jumps, 5);
    EXPECT_EQ(audio->GetPlayCount("Jump"), jumps);
    EXPECT_GE(watcher->landings, 5);
    EXPECT_EQ(audio->GetPlayCount("Land"), watcher->landings);
    EXPECT_GT(watcher->runSeconds, 3.0f);
    // Each stretch can begin or end partway through a cycle, so the tolerance grows with their
    // number. Ten seconds in three stretches allow 40 footsteps, give or take 5.
    EXPECT_NEAR(footsteps, expectedSteps, watcher->runStretches + 2.0f)
        << watcher->runSeconds << " s running";
    EXPECT_GE(lamps, minCheckpoints);
    EXPECT_EQ(audio->GetPlayCount("Checkpoint"), lamps);
    EXPECT_EQ(audio->GetPlayCount("Finish"), 1);
    EXPECT_EQ(audio->GetPlayCount("Death"), 0);
    EXPECT_EQ(audio->GetPlayCount("Slide"), 0) << "sliding is not taught yet";
    // A track that ends is followed by another, so the count has a lower bound only.
    EXPECT_GE(audio->GetPlayCount("MusicPlains") + audio->GetPlayCount("MusicWoods") +
                  audio->GetPlayCount("MusicOlympia"),
              1);
    EXPECT_FALSE(Log::Contains("has no receiver")) << "every animation event of the hero found its sound";
}

TEST(LevelSounds, EverySoundOfARecordedRouteReachesAnAudioSource) {
    ReplayAndCountSounds(1, 0);  // level 1 has no checkpoint
    ReplayAndCountSounds(2, 1);
}

}  // namespace
}  // namespace velmar
