// velmar-soak: plays levels headless for a long simulated time with seeded random input weighted to the
// level's actions, and checks what must hold for hours: no NaN or infinite pose or velocity, the hero
// never outside the level's bounds, no softlock (alive, not finished, not moving for 30 s while input is
// given), no ability module active for ever, and memory that stays flat. A finish or a death restarts the
// level. Prints one table row per level with its seed; the same seed and level replay the same run.
//   velmar-soak [--hours H] [--seed N] LEVEL...      LEVEL: a level number (1-24) or a scene file
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "abilities/ability_module.hpp"
#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/headless_game.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "game/respawn_player.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar {
namespace {

// Checks of the soak, in seconds of play.
constexpr double kSoftlockSeconds = 30.0;
// The distance is measured in three dimensions from the point where the window began, so a jump on
// the spot that rises 0.1 or more also counts as moving.
constexpr float kSoftlockDistance = 0.1f;      // moving less than this over the window is standing still
constexpr double kModuleStuckSeconds = 120.0;  // no movement ability lasts this long on its own
constexpr float kBoundsMargin = 200.0f;        // beyond the level's colliders a fall is caught by now
constexpr double kMemorySampleSeconds = 60.0;
constexpr long kMemoryGrowthKb = 16 * 1024;  // growth from the first sampled minutes to the last

// Seeded random input, held for random spells, weighted to the level's actions: mostly running forward,
// jumps of every length, sometimes back, down (drop through planks) or up (ladders, teleporters).
class SoakDevice final : public InputDevice {
public:
    // The generator is seeded once and runs on across restarts, so successive attempts at a level
    // within one run get different input while the run as a whole stays repeatable.
    explicit SoakDevice(uint64_t seed) : m_Random(seed) {}

    // Advances the input by one fixed step. The order of the draws is part of what a seed means:
    // adding, removing or reordering a draw changes the run that every seed produces.
    void Step(const std::vector<std::string>& buttons) {
        // The counter starts at 0, so the first step draws at once. A draw of 5 holds the axes for
        // five steps: the one that draws and the next four.
        if (--m_AxisLeft <= 0) {
            const float r = m_Random.Value01();
            // One draw picks the case: below 0.7 full forward, the next 0.12 full back, the next
            // 0.08 no input, and the last 0.1 a partial value from a second draw. For example, r =
            // 0.85 gives 0.
            m_Horizontal =
                r < 0.7f ? 1.0f : (r < 0.82f ? -1.0f : (r < 0.9f ? 0.0f : m_Random.Range(-1.0f, 1.0f)));
            const float v = m_Random.Value01();
            m_Vertical = v < 0.85f ? 0.0f : (v < 0.93f ? -1.0f : 1.0f);
            m_AxisLeft = m_Random.Range(5, 120);
        }
        // Spells are kept by position in the list, not by name, so a button held when the level
        // restarts stays held into the next attempt if the list is the same.
        m_Buttons.resize(buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            Button& b = m_Buttons[i];
            b.name = buttons[i];
            // The state of the previous step has to be read before the spell changes it, since the
            // pressed and released edges below compare the two.
            const bool was = b.state.held;
            if (--b.left <= 0) {
                // Jump is pressed far more often than the rest.
                const float pressChance = b.name == "Jump" ? 0.35f : 0.12f;
                // A held button always goes to released when its spell ends, so two holds never
                // merge and every hold begins with a fresh press. While the button was held, no
                // chance is drawn at all.
                const bool hold = !was && m_Random.Value01() < pressChance;
                b.left = hold ? m_Random.Range(1, 30) : m_Random.Range(5, 60);
                b.state.held = hold;
            }
            // An edge lasts exactly one step: on the next step the previous state equals the
            // current one until the spell changes it again.
            b.state.pressed = b.state.held && !was;
            b.state.released = !b.state.held && was;
        }
        // The id goes up every step, even when no button or axis changed.
        ++m_StateId;
    }
    // Tells the softlock check whether the hero had a reason to move on this step. The exact
    // comparison with 0 works because the idle cases assign 0 itself.
    bool AnyInput() const {
        if (m_Horizontal != 0.0f || m_Vertical != 0.0f) return true;
        for (const Button& b : m_Buttons)
            if (b.state.held) return true;
        return false;
    }

    float GetAxis(std::string_view name) const override {
        if (name == "Horizontal") return m_Horizontal;
        if (name == "Vertical") return m_Vertical;
        return 0.0f;
    }
    bool GetButton(std::string_view name) const override { return Find(name).held; }
    bool GetButtonDown(std::string_view name) const override { return Find(name).pressed; }
    bool GetButtonUp(std::string_view name) const override { return Find(name).released; }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view) const override { return false; }
    bool GetKeyUp(std::string_view) const override { return false; }
    uint64_t GetStateId() const override { return m_StateId; }
    // Input changes at fixed steps rather than at frames, so a one-step press keeps its place when
    // a frame runs several steps.
    bool DeliversPerStep() const override { return true; }
    StepButtonState GetStepButton(std::string_view name) const override { return Find(name); }

private:
    struct Button {
        std::string name;
        StepButtonState state;
        int left = 0;
    };
    StepButtonState Find(std::string_view name) const {
        for (const Button& b : m_Buttons)
            if (b.name == name) return b.state;
        // A button missing from the level's list is never drawn, so it gets an empty state.
        return {};
    }
    Random m_Random;
    float m_Horizontal = 0.0f, m_Vertical = 0.0f;
    int m_AxisLeft = 0;
    std::vector<Button> m_Buttons;
    uint64_t m_StateId = 0;
};

// The buttons the level's hero can use: always Jump, and each ability's button once a module that uses it is
// present and not locked at the start.
std::vector<std::string> LevelButtons(Scene& scene) {
    // The order of this list decides which button gets which random draw, so the replay of a seed
    // depends on it. Jump comes first and the rest follow the order in which the modules are
    // found.
    std::vector<std::string> buttons = {"Jump"};
    auto add = [&](const char* b) {
        for (const std::string& have : buttons)
            if (have == b) return;
        buttons.emplace_back(b);
    };
    for (AbilityModule* m : scene.FindComponents<AbilityModule>(true)) {
        // Locks are read when the level starts; a module unlocked during play adds its button at
        // the next start at the earliest.
        if (m->IsLocked()) continue;
        // Modules are matched by parts of their names, so a renamed module can lose its button
        // without any error. One name may match several tests, and add() drops duplicates.
        const std::string& n = m->GetName();
        if (n.find("Crouch") != std::string::npos || n.find("Slide") != std::string::npos) add("Crouch");
        if (n.find("Sprint") != std::string::npos) add("Sprint");
        if (n.find("Dash") != std::string::npos) add("Dash");
        if (n.find("Ladder") != std::string::npos || n.find("Zipline") != std::string::npos ||
            n.find("Climb") != std::string::npos)
            add("ClimbRelease");
    }
    return buttons;
}

// The second number in statm is the resident size in pages. With 4096-byte pages, 25600 pages give
// 25600 * 4 = 102400 kB. If the file cannot be opened the result is 0.
long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Bounds {
    // The box starts inside out, so the first collider sets all six sides. With no colliders it
    // stays that way and contains no point.
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    // A comparison with NaN is false, so a NaN position counts as outside; Check therefore tests
    // for finite values first, to count it under the right fault.
    bool Contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

// Every collider's object, grown by its largest scaled size, then by the margin.
Bounds LevelBounds(Scene& scene) {
    Bounds b;
    for (Collider* c : scene.FindComponents<Collider>(true)) {
        const SceneObject& o = c->GetSceneObject();
        const Vec3 p = o.GetPosition();
        const Vec3 s = o.GetLossyScale();
        const Vec3 size = c->GetDesc().size;
        // One reach serves all three axes. A box of 4 x 1 x 1 at scale 2 gives 0.5 * 8 = 4, so at
        // x = 10 it spans 6 to 14. The radius enters as a diameter because the whole maximum is
        // halved.
        const float reach =
            0.5f * std::max({std::fabs(s.x * size.x), std::fabs(s.y * size.y), std::fabs(s.z * size.z),
                             2.0f * std::fabs(c->GetDesc().radius), std::fabs(c->GetDesc().height)});
        b.min = {std::min(b.min.x, p.x - reach), std::min(b.min.y, p.y - reach),
                 std::min(b.min.z, p.z - reach)};
        b.max = {std::max(b.max.x, p.x + reach), std::max(b.max.y, p.y + reach),
                 std::max(b.max.z, p.z + reach)};
    }
    // Start subtracts this same margin again to get the colliders' own box, so both places must
    // use the same value.
    const Vec3 m{kBoundsMargin, kBoundsMargin, kBoundsMargin};
    b.min = b.min - m;
    b.max = b.max + m;
    return b;
}

struct Result {
    std::string level;
    uint64_t seed = 0;
    double hours = 0.0;
    uint64_t steps = 0;
    int finishes = 0, deaths = 0, restarts = 0;
    int nonFinite = 0, outside = 0, softlocks = 0, stuckModules = 0, loadErrors = 0;
    long rssStartKb = 0, rssEndKb = 0;
    std::vector<std::string> notes;
    // Finishes, deaths and restarts are normal play and add nothing. Memory adds at most one
    // fault, and growth of exactly 16384 kB still passes.
    int Faults() const {
        return nonFinite + outside + softlocks + stuckModules + loadErrors +
               (rssEndKb - rssStartKb > kMemoryGrowthKb ? 1 : 0);
    }
};

// Plays one level for one run. Run drives the frames, while Check, called back from inside them,
// counts faults and asks for a restart through m_Restart.
class Soak {
public:
    Soak(std::string level, uint64_t seed, double hours) {
        m_Result.level = std::move(level);
        m_Result.seed = seed;
        m_Hours = hours;
        m_Seed = seed;
    }

    Result Run() {
        Log::SetEchoToStderr(false);
        Engine engine;
        // The game and the input device have separate generators with the same seed, so the
        // input's draws do not shift the game's own random sequence.
        engine.GetRandom().Seed(m_Seed);
        auto device = std::make_unique<SoakDevice>(m_Seed);
        // The plain pointer is taken before ownership moves away in the next call; after that the
        // unique_ptr here is empty.
        m_Device = device.get();
        UseHeadlessGame(engine, std::move(device), VELMAR_CONTENT_DIR);

        class Driver final : public EngineService {
        public:
            explicit Driver(Soak& s) : soak(s) {}
            // The button list is read anew on each step, so the list that Start builds takes
            // effect without telling the device. Until the first Start it is empty and only the
            // axes are driven.
            void OnFixedStepBegin(Engine&) override { soak.m_Device->Step(soak.m_Buttons); }
            void OnNotify(Engine& engine) override { soak.Check(engine); }
            Soak& soak;
        };
        engine.AddService<Driver>(std::make_unique<Driver>(*this));

        // A level that fails to load still gives a table row, with one load error and zero steps.
        if (!Start(engine)) return m_Result;
        // Used as the first reading only when the run is too short for four samples; otherwise the
        // mean below replaces it.
        m_Result.rssStartKb = ResidentKb();
        const double step = engine.GetClock().GetFixedStep();
        // Time is counted in whole steps, so the length does not depend on the frame rate. With a
        // 0.02 s step, one hour is 180000 steps and a memory sample falls every 3000. Rounding
        // keeps a quotient just below a whole number from losing a step.
        const uint64_t total = static_cast<uint64_t>(std::llround(m_Hours * 3600.0 / step));
        const uint64_t sampleEvery = static_cast<uint64_t>(std::llround(kMemorySampleSeconds / step));
        std::vector<long> samples;
        uint64_t frames = 0;
        while (m_Result.steps < total) {
            const uint64_t before = engine.GetClock().GetStepCount();
            engine.RunFrame(1.0 / 60.0);
            ++frames;
            // A frame may run no step or several, so the clock's difference is added. It is taken
            // before any restart below, so loading cannot disturb it. The last frame may overshoot
            // the total.
            m_Result.steps += engine.GetClock().GetStepCount() - before;
            // Check's request comes first, so a finish that also pauses the game is not counted as
            // a death. The search for the hero runs only every 600 frames, 10 s of frame time, and
            // catches a hero that vanished without a pause.
            if (m_Restart || engine.GetClock().GetTimeScale() == 0.0f ||
                (frames % 600 == 0 && !Alive(engine))) {
                // A death pauses the game under the continue panel; a finish leads to the results.
                if (!m_Restart) ++m_Result.deaths;
                m_Restart = false;
                // A failed reload ends the run early, but the code after the loop still fills in
                // memory and hours for the part that was played.
                if (!Start(engine)) break;
            }
            // With 3000 steps per sample, the first is taken at step 3000, when 1 exceeds the
            // empty list's 0. Counting from the list's size gives one sample a minute whatever the
            // frame lengths.
            if (m_Result.steps / sampleEvery > samples.size()) samples.push_back(ResidentKb());
        }
        // Flat memory: the mean of the last samples against the first ones (after the first load settled).
        if (samples.size() >= 4) {
            // Averaging a quarter at each end evens out single peaks. Sixty samples compare the
            // first 15 with the last 15; four to seven samples compare one with one.
            const size_t q = samples.size() / 4;
            long first = 0, last = 0;
            for (size_t i = 0; i < q; ++i) first += samples[i];
            for (size_t i = samples.size() - q; i < samples.size(); ++i) last += samples[i];
            m_Result.rssStartKb = first / static_cast<long>(q);
            m_Result.rssEndKb = last / static_cast<long>(q);
        } else {
            m_Result.rssEndKb = ResidentKb();
        }
        m_Result.hours = static_cast<double>(m_Result.steps) * step / 3600.0;
        return m_Result;
    }

private:
    bool Alive(Engine& engine) {
        return engine.GetActiveScene().FindComponent<CharacterControllerBase>() != nullptr;
    }

    // Loads the level and resets everything Check measures against. It serves the first start and
    // every restart, so new state kept per attempt must be reset here too.
    bool Start(Engine& engine) {
        ++m_Result.restarts;
        bool loaded = false;
        char* end = nullptr;
        const long n = std::strtol(m_Result.level.c_str(), &end, 10);
        // The whole text must be a number in range to count as a level: "12" does, while "12b",
        // "30" and an empty text go to the file loader.
        if (end && *end == '\0' && n >= 1 && n <= kLevelCount) {
            // Level n is scene n + 1, so level 1 loads scene 2. The preference is set before the
            // load so that code running during the load already finds it.
            if (PrefsStore* prefs = FindPrefs(engine))
                prefs->SetInt(prefkey::kLevelAt, static_cast<int>(n) + 1);
            loaded = engine.LoadScene(static_cast<int>(n) + 1);
        } else {
            loaded = engine.LoadSceneFile(m_Result.level);
        }
        // The scene is fetched after the load; a reference from before it would belong to the
        // previous scene.
        Scene& scene = engine.GetActiveScene();
        m_Hero =
            Ref<CharacterControllerBase>(loaded ? scene.FindComponent<CharacterControllerBase>() : nullptr);
        if (!m_Hero) {
            ++m_Result.loadErrors;
            m_Result.notes.push_back("cannot load the level or it has no hero");
            return false;
        }
        // May be empty: a level without this component is played until a death, a fault or the end
        // of the run.
        m_Finish = Ref<FinishLevel>(scene.FindComponent<FinishLevel>());
        m_Buttons = LevelButtons(scene);
        m_Bounds = LevelBounds(scene);
        m_Colliders = m_Bounds;
        const Vec3 margin{kBoundsMargin, kBoundsMargin, kBoundsMargin};
        m_Colliders.min = m_Colliders.min + margin;
        m_Colliders.max = m_Colliders.max - margin;
        // Until Check has seen the hero inside the colliders' box, the starting point stands in
        // for the last place inside.
        m_LastInside = m_Hero->GetSceneObject().GetPosition();
        m_LastInsideTime = engine.GetClock().GetFixedTime();
        m_WindowStart = m_Hero->GetSceneObject().GetPosition();
        // Without these resets, steps counted in the last attempt would carry over and could
        // report a softlock or a stuck module too early.
        m_WindowSteps = 0;
        m_ModuleSteps = 0;
        m_Module = {};
        return true;
    }

    void Note(Engine& engine, const std::string& what) {
        // Only the text is capped at eight notes; callers raise their counters first, so later
        // faults still reach the table.
        if (m_Result.notes.size() < 8) {
            char at[64];
            std::snprintf(at, sizeof at, " at %.2f s of play", engine.GetClock().GetFixedTime());
            m_Result.notes.push_back(what + at);
        }
    }

    void Check(Engine& engine) {
        CharacterControllerBase* hero = m_Hero.Get();
        // Once a restart is asked for, further steps of the same frame are ignored, so one event
        // is not counted again before Run reloads the level.
        if (!hero || m_Restart) return;
        if (FinishLevel* finish = m_Finish.Get(); finish && finish->HasFinished()) {
            ++m_Result.finishes;
            m_Restart = true;
            return;
        }
        const double step = engine.GetClock().GetFixedStep();
        const Vec3 p = hero->GetSceneObject().GetPosition();
        // A hero without a collider is checked by position alone, with its velocity taken as zero.
        const Vec2 v = hero->GetCollider() ? hero->GetCollider()->GetVelocity() : Vec2{};
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(v.x) ||
            !std::isfinite(v.y)) {
            ++m_Result.nonFinite;
            Note(engine, "non-finite pose or velocity");
            m_Restart = true;
            return;
        }
        // This box has no margin, so the last point inside it is where the hero left the level's
        // geometry, long before the wider box reports a fault.
        if (m_Colliders.Contains(p)) {
            m_LastInside = p;
            m_LastInsideTime = engine.GetClock().GetFixedTime();
        }
        if (!m_Bounds.Contains(p)) {
            ++m_Result.outside;
            // Where it left the colliders' box says which way it went (off an end, past a trigger).
            char left[160];
            std::snprintf(left, sizeof left, " (it left the colliders' box at (%.2f, %.2f, %.2f) at %.2f s)",
                          m_LastInside.x, m_LastInside.y, m_LastInside.z, m_LastInsideTime);
            Note(engine, "hero outside the level at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                             ", " + std::to_string(p.z) + ")" + left);
            m_Restart = true;
            return;
        }
        // Steps without input do not count towards the 30 s, nor do they end the wait.
        if ((p - m_WindowStart).Length() >= kSoftlockDistance) {
            m_WindowStart = p;
            m_WindowSteps = 0;
        } else if (m_Device->AnyInput() && ++m_WindowSteps * step >= kSoftlockSeconds) {
            ++m_Result.softlocks;
            Note(engine, "softlock: the hero has not moved for 30 s under input");
            m_Restart = true;
            return;
        }
        AbilityModuleManager* manager = hero->GetSceneObject().GetComponent<AbilityModuleManager>();
        AbilityModule* module = manager ? manager->GetCurrentModule() : nullptr;
        // The count grows only while the same module stays current from check to check. A change
        // of module, or none being active, starts it again from 0.
        if (module && module == m_Module.Get()) {
            if (++m_ModuleSteps * step >= kModuleStuckSeconds) {
                ++m_Result.stuckModules;
                Note(engine, "module \"" + module->GetName() + "\" active for 120 s");
                m_Restart = true;
            }
        } else {
            m_Module = Ref<AbilityModule>(module);
            m_ModuleSteps = 0;
        }
    }

    Result m_Result;
    double m_Hours = 1.0;
    uint64_t m_Seed = 1;
    SoakDevice* m_Device = nullptr;
    std::vector<std::string> m_Buttons;
    Ref<CharacterControllerBase> m_Hero;
    Ref<FinishLevel> m_Finish;
    Ref<AbilityModule> m_Module;
    Bounds m_Bounds;
    Bounds m_Colliders;  // the level's colliders, without the margin
    Vec3 m_LastInside;
    double m_LastInsideTime = 0.0;
    Vec3 m_WindowStart;
    uint64_t m_WindowSteps = 0;
    uint64_t m_ModuleSteps = 0;
    // Set by Check and acted on by Run after the frame, so the scene is not replaced while a step
    // is still working on it.
    bool m_Restart = false;
};

}  // namespace
}  // namespace velmar

int main(int argc, char** argv) {
    double hours = 1.0;
    uint64_t seed = 1;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, without its value, fails this test and falls through to the usage
        // message below.
        if ((a == "--hours" || a == "--seed") && i + 1 < argc) {
            char* end = nullptr;
            const std::string v = argv[++i];
            if (a == "--hours") {
                hours = std::strtod(v.c_str(), &end);
                // Written as a negated range so that NaN, which fails every comparison, is refused
                // too. An empty value parses as 0 and is refused by the lower bound.
                if (!end || *end || !(hours > 0.0 && hours <= 1000.0)) {
                    std::fprintf(stderr, "velmar-soak: --hours must be a number in (0, 1000], got %s\n",
                                 v.c_str());
                    return 2;
                }
            } else {
                seed = std::strtoull(v.c_str(), &end, 10);
                // strtoull accepts a minus sign and wraps the value round, and turns an empty text
                // into 0, so both are refused by hand.
                if (!end || *end || v.empty() || v[0] == '-') {
                    std::fprintf(stderr, "velmar-soak: --seed must be a whole number, got %s\n", v.c_str());
                    return 2;
                }
            }
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(
                stderr,
                "usage: velmar-soak [--hours H] [--seed N] LEVEL...  (LEVEL: 1-24 or a scene file)\n");
            return 2;
        } else {
            levels.push_back(a);
        }
    }
    if (levels.empty()) {
        std::fprintf(stderr,
                     "usage: velmar-soak [--hours H] [--seed N] LEVEL...  (LEVEL: 1-24 or a scene file)\n");
        return 2;
    }
    std::printf(
        "| level | seed | hours | steps | finishes | deaths | NaN | outside | softlocks | stuck modules | "
        "RSS kB first -> last | faults |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    int faults = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        // Each level its own seed, derived from the run's, so a row replays on its own.
        const uint64_t levelSeed = seed + i;
        // Each level gets a new Soak and with it a new engine. With --seed 7 the third level runs
        // with seed 9, and giving that level alone with --seed 9 repeats its row.
        const velmar::Result r = velmar::Soak(levels[i], levelSeed, hours).Run();
        std::printf("| %s | %llu | %.3f | %llu | %d | %d | %d | %d | %d | %d | %ld -> %ld | %d |\n",
                    r.level.c_str(), static_cast<unsigned long long>(r.seed), r.hours,
                    static_cast<unsigned long long>(r.steps), r.finishes, r.deaths, r.nonFinite, r.outside,
                    r.softlocks, r.stuckModules, r.rssStartKb, r.rssEndKb, r.Faults());
        for (const std::string& n : r.notes) std::printf("  %s: %s\n", r.level.c_str(), n.c_str());
        // Output to a pipe or file is buffered, so without the flush the finished rows of a run
        // lasting hours could be lost if it is stopped.
        std::fflush(stdout);
        faults += r.Faults();
    }
    if (faults)
        std::printf("%d faults; replay a row with: velmar-soak --seed SEED --hours H LEVEL\n", faults);
    // Exit code 0 means no faults and 1 means at least one; 2 is kept for bad arguments, so a
    // script can tell them apart.
    return faults == 0 ? 0 : 1;
}
