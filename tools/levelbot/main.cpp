// velmar-levelbot: plays a level headless with a simple runner's policy (hold right; jump at walls and
// gaps) and writes the hero's latched input as a track that the game replays.
//   velmar-levelbot LEVEL OUTPUT.track [--search] [--horizon U] [--last-moment U] [--jump-steps N] ...
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "input/input_recording.hpp"
#include "levelbot/runner_policy.hpp"
#include "platform/input/step_input_device.hpp"
#include "route/level_session.hpp"

namespace velmar {
namespace {

// Plays one attempt in a session of its own and returns 0 only if the hero finished and the track
// was saved. The failing paths return 1 before or at the save, so an attempt that dies or runs out
// of time leaves the output file alone.
int Run(int level, const std::string& output, const RunnerPolicy& policy, double maxSeconds) {
    auto device = std::make_unique<StepInputDevice>();
    // Taken before the move: the session owns the device from then on, and the pointer is good for
    // as long as the session lives.
    StepInputDevice* bot = device.get();
    route::LevelSession session(std::move(device));
    Engine& engine = session.GetEngine();
    std::string error;
    if (!session.LoadLevel(level, error)) {
        std::fprintf(stderr, "velmar-levelbot: %s\n", error.c_str());
        return 1;
    }
    // The recording is made after loading because it needs the loaded scene's name.
    const std::string name = session.SceneName();
    auto& recording = engine.AddService<InputRecording>(
        std::make_unique<InputRecording>(name, 1, engine.GetClock().GetFixedStep()));

    Scene& scene = engine.GetActiveScene();
    CharacterControllerBase* hero = scene.FindComponent<CharacterControllerBase>();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    if (!hero || !finish || !hero->GetCollider()) {
        std::fprintf(stderr, "velmar-levelbot: %s has no hero or no finish\n", name.c_str());
        return 1;
    }
    // The bot decides at the start of every fixed step, before the input latch, while frames run as in the
    // game (the stopwatch counts frame time).
    class Driver final : public EngineService {
    public:
        Driver(StepInputDevice& d, CharacterControllerBase& h, FinishLevel& f, const RunnerPolicy& p)
            : bot(d), hero(h), finish(f), policy(p) {}
        void OnFixedStepBegin(Engine& engine) override {
            // finishedAt is -1 until the finish is seen, becomes 1 in that same step and then goes
            // up by one a step.
            if (finish.HasFinished() && finishedAt < 0) finishedAt = 0;
            if (finishedAt >= 0) ++finishedAt;
            bot.axes["Horizontal"] = finishedAt >= 0 ? 0.0f : 1.0f;
            // A new jump is considered only on the ground and with no press still running. The
            // answer is the number of steps to hold the button, and 0 means no jump.
            if (finishedAt < 0 && hero.GetCollider()->IsGrounded() && jumpLeft == 0)
                jumpLeft = DecideRunnerJump(engine, hero, policy);
            const bool jumping = jumpLeft > 0;
            // The three values are held, pressed in this step and let go in this step. With
            // jumpLeft at 2 the button is held for two steps, the first of them marked as the
            // press, and the third step marks the release. wasJumping must be updated after this
            // line or both edges are lost.
            bot.buttons["Jump"] = {jumping, jumping && !wasJumping, !jumping && wasJumping};
            wasJumping = jumping;
            if (jumpLeft > 0) --jumpLeft;
            ++bot.stateId;
        }
        StepInputDevice& bot;
        CharacterControllerBase& hero;
        FinishLevel& finish;
        const RunnerPolicy& policy;
        int jumpLeft = 0;
        bool wasJumping = false;
        int finishedAt = -1;
    };
    Driver& driver = engine.AddService<Driver>(std::make_unique<Driver>(*bot, *hero, *finish, policy));
    // The limit is in game time, not real time: at a step of 0.02 s, 200 seconds are about 10000
    // steps.
    const uint64_t maxSteps = static_cast<uint64_t>(maxSeconds / engine.GetClock().GetFixedStep());
    // Runs on for some steps after the finish, with the stick let go, so the track does not stop
    // right at the finish.
    while (engine.GetClock().GetStepCount() < maxSteps && driver.finishedAt < 10) {
        engine.RunFrame(1.0 / 60.0);
        // A stopped clock is taken as the hero's death.
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            const Vec3 p = hero->GetSceneObject().GetPosition();
            std::fprintf(stderr, "velmar-levelbot: %s: the hero died at x %.1f after %.2f s\n", name.c_str(),
                         p.x, engine.GetClock().GetFixedTime());
            return 1;
        }
    }
    if (driver.finishedAt < 0) {
        const Vec3 p = hero->GetSceneObject().GetPosition();
        std::fprintf(stderr, "velmar-levelbot: %s not finished within %.0f s (hero at %.1f, %.1f)\n",
                     name.c_str(), maxSeconds, p.x, p.y);
        return 1;
    }
    // -1 stands for a scene without a level timer.
    const float levelTime = LevelTimer::levelTime.Get() ? LevelTimer::levelTime->time : -1.0f;
    if (!recording.Save(output)) return 1;
    std::printf("%s finished in %.2f s of level time; track %s\n", name.c_str(), levelTime, output.c_str());
    return 0;
}

}  // namespace
}  // namespace velmar

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: velmar-levelbot LEVEL OUTPUT.track [--jump-steps N] [--max-seconds S]\n");
        return 2;
    }
    velmar::RunnerPolicy policy;
    double maxSeconds = 200.0;
    // Flags are read in pairs with their values, so a flag at the end without a value is ignored,
    // as is an unknown pair. --search has no value: stepping back by one turns the jump of two
    // into one, so at index 3 the loop goes on at 4.
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--search") {
            --i;
            continue;
        }
        const std::string flag = argv[i];
        if (flag == "--jump-steps")
            policy.jumpSteps = std::atoi(argv[i + 1]);
        else if (flag == "--hop-steps")
            policy.hopSteps = std::atoi(argv[i + 1]);
        else if (flag == "--high-hazard-ahead")
            policy.highHazardAhead = static_cast<float>(std::atof(argv[i + 1]));
        else if (flag == "--max-seconds")
            maxSeconds = std::atof(argv[i + 1]);
        else if (flag == "--look-ahead")
            policy.lookAhead = static_cast<float>(std::atof(argv[i + 1]));
        else if (flag == "--hazard-ahead")
            policy.hazardAhead = static_cast<float>(std::atof(argv[i + 1]));
    }
    bool search = false;
    // A second scan, because the loop above stops before the last argument and would miss a
    // --search there.
    for (int i = 3; i < argc; ++i) search = search || std::string(argv[i]) == "--search";
    if (!search) return velmar::Run(std::atoi(argv[1]), argv[2], policy, maxSeconds);
    // Tries a small grid of policies and keeps the first that finishes.
    for (float even : {0.3f, 0.45f})
        for (float horizon : {5.0f, 4.0f, 6.0f, 3.0f})
            for (float last : {0.8f, 0.5f, 1.2f})
                for (int jump : {18, 22}) {
                    // The grid holds 2 x 4 x 3 x 2 = 48 policies, with the jump length changing
                    // fastest. It overwrites --jump-steps, while the hop, look-ahead and hazard
                    // flags stay as given for all attempts.
                    policy.evenStep = even;
                    policy.horizon = horizon;
                    policy.lastMoment = last;
                    policy.jumpSteps = jump;
                    // Stopping at the first success keeps its track, since a later one would write
                    // to the same output.
                    if (velmar::Run(std::atoi(argv[1]), argv[2], policy, maxSeconds) == 0) {
                        std::printf(
                            "policy: --even-step %.2f --horizon %.1f --last-moment %.1f --jump-steps %d\n",
                            even, horizon, last, jump);
                        return 0;
                    }
                }
    return 1;
}
