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
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "game/respawn_player.hpp"
#include "input/input_recording.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar {
namespace {

// Values set by the bot before each fixed step, delivered per step like a replayed track.
class BotDevice final : public InputDevice {
public:
    float horizontal = 0.0f;
    StepButtonState jump;
    uint64_t stateId = 0;

    float GetAxis(std::string_view name) const override { return name == "Horizontal" ? horizontal : 0.0f; }
    bool GetButton(std::string_view name) const override { return name == "Jump" && jump.held; }
    bool GetButtonDown(std::string_view name) const override { return name == "Jump" && jump.pressed; }
    bool GetButtonUp(std::string_view name) const override { return name == "Jump" && jump.released; }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view) const override { return false; }
    bool GetKeyUp(std::string_view) const override { return false; }
    uint64_t GetStateId() const override { return stateId; }
    bool DeliversPerStep() const override { return true; }
    StepButtonState GetStepButton(std::string_view name) const override {
        return name == "Jump" ? jump : StepButtonState{};
    }
};

// A ray against the level, not the hero's own capsule; walls only (steep normals) when cast sideways.
bool HitsLevel(Engine& engine, CharacterControllerBase* hero, Vec3 origin, Vec3 direction, float distance) {
    for (const CastHit& h : engine.Physics().RaycastAll(origin, direction, distance)) {
        if (h.object.Get() == &hero->GetSceneObject()) continue;
        if (direction.y == 0.0f && h.normal.y > 0.5f) continue;
        return true;
    }
    return false;
}

// A killing trigger along the ray.
bool HitsHazard(Engine& engine, Vec3 origin, Vec3 direction, float distance) {
    for (const CastHit& h :
         engine.Physics().RaycastAll(origin, direction, distance, kAllLayers, QueryTriggers::Collide)) {
        if (SceneObject* o = h.object.Get(); o && o->GetComponent<DeathTrigger>()) return true;
    }
    return false;
}

constexpr float kNoGround = -1e9f;

// The top of the level under x (the highest surface below `fromY`), or kNoGround.
float GroundTop(Engine& engine, CharacterControllerBase* hero, float x, float fromY, float z) {
    for (const CastHit& h : engine.Physics().RaycastAll({x, fromY, z}, {0, -1, 0}, 60.0f)) {
        if (h.object.Get() == &hero->GetSceneObject()) continue;
        return h.point.y;
    }
    return kNoGround;
}

// The shortest jump hold (in steps) whose arc, with the walk's rules (rise 32, gravity 50, a release at or
// below 30 cuts the rise, speed kept in the air), lands on ground at least `clearX`, touching no wall or
// hazard on the way; 0 when none does.
int PlanJump(Engine& engine, CharacterControllerBase* hero, Vec3 feet, float vx, float clearX, int maxHold) {
    const float dt = 0.02f;
    vx = vx < 17.0f ? 17.0f : vx;
    for (int hold = 3; hold <= maxHold; ++hold) {
        float x = feet.x, y = feet.y, vy = 32.0f;
        bool ok = false;
        for (int step = 1; step < 200; ++step) {
            if (step == hold && vy <= 30.0f) vy = 0.0f;
            vy -= 50.0f * dt;
            x += vx * dt;
            y += vy * dt;
            const float front = GroundTop(engine, hero, x + 0.3f, y + 1.9f, feet.z);
            const float back = GroundTop(engine, hero, x - 0.3f, y + 1.9f, feet.z);
            const float top = front > back ? front : back;
            // Feet below the surface just ahead: the capsule runs into a face.
            if (front > y + 0.05f && !(vy < 0.0f && front <= y + 0.3f)) break;
            // The capsule is 0.5 wide and 2 tall; keep a margin round it.
            if (HitsHazard(engine, {x - 0.35f, y - 0.1f, feet.z}, {0, 1, 0}, 2.2f) ||
                HitsHazard(engine, {x, y - 0.1f, feet.z}, {0, 1, 0}, 2.2f) ||
                HitsHazard(engine, {x + 0.35f, y - 0.1f, feet.z}, {0, 1, 0}, 2.2f))
                break;
            if (vy < 0.0f && top != kNoGround && y <= top + 0.05f) {
                ok = x - 0.3f >= clearX && !HitsHazard(engine, {x, top + 1.0f, feet.z}, {0, -1, 0}, 1.5f) &&
                     !HitsHazard(engine, {x + 1.0f, top + 1.0f, feet.z}, {0, -1, 0}, 1.5f);
                break;
            }
            if (y < -20.0f) break;
        }
        if (ok) return hold;
    }
    return 0;
}

// Where the obstacle in front ends: the far side of a gap, the top of a step or the end of a hazard strip.
float ObstacleEnd(Engine& engine, CharacterControllerBase* hero, Vec3 feet, float safeRun, float evenStep) {
    // The first stretch of 1.5 units of even, safe ground after something that is not.
    const float under = GroundTop(engine, hero, feet.x, feet.y + 1.0f, feet.z);
    float prevTop = under == kNoGround ? feet.y : under;
    float last = feet.x;
    bool obstacle = false;
    for (float x = feet.x + 0.25f; x < feet.x + 40.0f; x += 0.25f) {
        const float top = GroundTop(engine, hero, x, feet.y + 8.0f, feet.z);
        const bool hazard =
            HitsHazard(engine, {x, (top == kNoGround ? feet.y : top) + 2.0f, feet.z}, {0, -1, 0}, 2.5f);
        const bool even = top != kNoGround && top > prevTop - evenStep && top < prevTop + evenStep;
        if (top == kNoGround || hazard || !even) {
            last = x;
            obstacle = true;
        }
        prevTop = top == kNoGround ? prevTop : top;
        if (obstacle && x - last >= safeRun) return last;
    }
    return last;
}

struct Policy {
    float horizon = 5.0f;          // obstacles are planned for from this far
    float lastMoment = 0.8f;       // and jumped blind at this distance when no arc clears them
    float evenStep = 0.3f;         // height change per quarter unit that still counts as walkable ground
    int jumpSteps = 18;            // steps the jump is held (about 8.4 units of rise)
    float lookAhead = 2.2f;        // ground probe ahead of the capsule centre
    float wallProbe = 1.6f;        // wall probe length in front of the feet
    float hazardAhead = 1.5f;      // hazards are jumped this far ahead
    float highHazardAhead = 3.5f;  // hazards at head height are jumped this far ahead
    int hopSteps = 8;              // steps a hop over a hazard is held
};

int Run(int level, const std::string& output, const Policy& policy, double maxSeconds) {
    Log::SetEchoToStderr(false);
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    auto device = std::make_unique<BotDevice>();
    BotDevice* bot = device.get();
    engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", level);
    const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
    std::vector<BuildEntry> build = {{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}};
    for (int i = 1; i <= kLevelCount; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "level%02d", i);
        build.push_back({n, scenes + n + ".json"});
    }
    engine.SetBuildList(build);
    if (PrefsStore* prefs = FindPrefs(engine)) prefs->SetInt(prefkey::kLevelAt, level + 1);
    if (!engine.LoadScene(level + 1)) {
        std::fprintf(stderr, "velmar-levelbot: cannot load %s\n", name);
        return 1;
    }
    auto& recording = engine.AddService<InputRecording>(
        std::make_unique<InputRecording>(name, 1, engine.GetClock().GetFixedStep()));

    Scene& scene = engine.GetActiveScene();
    CharacterControllerBase* hero = scene.FindComponent<CharacterControllerBase>();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    if (!hero || !finish || !hero->GetCollider()) {
        std::fprintf(stderr, "velmar-levelbot: %s has no hero or no finish\n", name);
        return 1;
    }
    // The bot decides at the start of every fixed step, before the input latch, while frames run as in the
    // game (the stopwatch counts frame time).
    class Driver final : public EngineService {
    public:
        Driver(BotDevice& d, CharacterControllerBase& h, FinishLevel& f, const Policy& p)
            : bot(d), hero(h), finish(f), policy(p) {}
        void OnFixedStepBegin(Engine& engine) override {
            if (finish.HasFinished() && finishedAt < 0) finishedAt = 0;
            if (finishedAt >= 0) ++finishedAt;
            ControlledCollider& body = *hero.GetCollider();
            const Vec3 p = hero.GetSceneObject().GetPosition();
            bot.horizontal = finishedAt >= 0 ? 0.0f : 1.0f;
            if (finishedAt < 0 && body.IsGrounded() && jumpLeft == 0) {
                // The object's position is the capsule centre, 1 above the feet.
                const Vec3 feet = p - Vec3{0.0f, 1.0f, 0.0f};
                // Something to jump within the horizon: take off at the first step from which a planned arc
                // clears it; jump blind only once it is right in front.
                auto seen = [&](float reach) {
                    return !HitsLevel(engine, &hero, feet + Vec3{reach, 1.0f, 0.0f}, {0, -1, 0}, 4.0f) ||
                           HitsLevel(engine, &hero, feet + Vec3{0.0f, 0.3f, 0.0f}, {1, 0, 0}, reach) ||
                           HitsHazard(engine, feet + Vec3{reach, 1.5f, 0.0f}, {0, -1, 0}, 3.0f) ||
                           HitsHazard(engine, feet + Vec3{0.0f, 0.5f, 0.0f}, {1, 0, 0}, reach) ||
                           HitsHazard(engine, feet + Vec3{0.0f, 1.5f, 0.0f}, {1, 0, 0}, reach + 1.0f);
                };
                if (seen(policy.horizon)) {
                    // Prefer landing with room to run up to the next obstacle; settle for less when no arc
                    // does.
                    int planned = 0;
                    float end = feet.x;
                    for (float safeRun : {5.5f, 3.0f, 1.5f}) {
                        end = ObstacleEnd(engine, &hero, feet, safeRun, policy.evenStep);
                        planned = PlanJump(engine, &hero, feet, body.GetVelocity().x, end, 24);
                        if (planned > 0) break;
                    }
                    if (planned > 0) {
                        jumpLeft = planned;
                    } else if (seen(policy.lastMoment)) {
                        jumpLeft = policy.jumpSteps;
                    }
                }
            }
            const bool jumping = jumpLeft > 0;
            bot.jump = {jumping, jumping && !wasJumping, !jumping && wasJumping};
            wasJumping = jumping;
            if (jumpLeft > 0) --jumpLeft;
            ++bot.stateId;
        }
        BotDevice& bot;
        CharacterControllerBase& hero;
        FinishLevel& finish;
        const Policy& policy;
        int jumpLeft = 0;
        bool wasJumping = false;
        int finishedAt = -1;
    };
    Driver& driver = engine.AddService<Driver>(std::make_unique<Driver>(*bot, *hero, *finish, policy));
    const uint64_t maxSteps = static_cast<uint64_t>(maxSeconds / engine.GetClock().GetFixedStep());
    while (engine.GetClock().GetStepCount() < maxSteps && driver.finishedAt < 10) {
        engine.RunFrame(1.0 / 60.0);
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            const Vec3 p = hero->GetSceneObject().GetPosition();
            std::fprintf(stderr, "velmar-levelbot: %s: the hero died at x %.1f after %.2f s\n", name, p.x,
                         engine.GetClock().GetFixedTime());
            return 1;
        }
    }
    if (driver.finishedAt < 0) {
        const Vec3 p = hero->GetSceneObject().GetPosition();
        std::fprintf(stderr, "velmar-levelbot: %s not finished within %.0f s (hero at %.1f, %.1f)\n", name,
                     maxSeconds, p.x, p.y);
        return 1;
    }
    const float levelTime = LevelTimer::levelTime.Get() ? LevelTimer::levelTime->time : -1.0f;
    if (!recording.Save(output)) return 1;
    std::printf("%s finished in %.2f s of level time; track %s\n", name, levelTime, output.c_str());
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
    velmar::Policy policy;
    double maxSeconds = 200.0;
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
    for (int i = 3; i < argc; ++i) search = search || std::string(argv[i]) == "--search";
    if (!search) return velmar::Run(std::atoi(argv[1]), argv[2], policy, maxSeconds);
    // Tries a small grid of policies and keeps the first that finishes.
    for (float even : {0.3f, 0.45f})
        for (float horizon : {5.0f, 4.0f, 6.0f, 3.0f})
            for (float last : {0.8f, 0.5f, 1.2f})
                for (int jump : {18, 22}) {
                    policy.evenStep = even;
                    policy.horizon = horizon;
                    policy.lastMoment = last;
                    policy.jumpSteps = jump;
                    if (velmar::Run(std::atoi(argv[1]), argv[2], policy, maxSeconds) == 0) {
                        std::printf(
                            "policy: --even-step %.2f --horizon %.1f --last-moment %.1f --jump-steps %d\n",
                            even, horizon, last, jump);
                        return 0;
                    }
                }
    return 1;
}
