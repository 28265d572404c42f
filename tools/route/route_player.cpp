/*
 * Plays a parsed plan in a real level session and gathers what came of it. PlayRoute loads the
 * scene, finds the hero and the finish, adds the recording and a Driver as engine services, then
 * runs frames until the plan fails, the hero dies, the finish is passed or time is up. At the
 * start of each fixed step the Driver takes a snapshot of the hero, lets due cues and the runner
 * policy change the stick and the wanted buttons, and writes the result to the input device.
 * Between frames PlayRoute reads the Driver's error, step and finish to decide whether to go on.
 */
#include "route/route_player.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "character/ability_driver.hpp"
#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "input/input_recording.hpp"
#include "input/player_input.hpp"
#include "levelbot/runner_policy.hpp"
#include "platform/input/step_input_device.hpp"
#include "platform/scene.hpp"
#include "route/level_session.hpp"

namespace velmar::route {
namespace {

// Steps played after the finish with the stick let go, so the track covers the run into the finish line.
constexpr int kStepsAfterFinish = 10;
// The capsule's middle is this far above its feet (2.0 tall).
constexpr float kMiddleAboveFeet = 1.0f;
// Vertical speed below which the hero counts as neither rising nor falling.
constexpr float kStillVertical = 0.01f;
// The hero is in a leg's plane within this depth, and in the leg from this far before its first column.
constexpr float kInPlane = 0.5f;
constexpr float kBeforeLegStart = 2.5f;

// One button as the plan drives it: held for a number of steps or until released.
struct ButtonPlan {
    bool held = false;
    int stepsLeft = -1;         // -1: held until released
    bool pressPending = false;  // a press asked for while held: released this step, pressed the next
};

// The hero as he stands when a fixed step begins. RunCues judges all cues of a step by the same
// snapshot, so a cue cannot see the effect of one that acted just before it in that step.
struct HeroView {
    Vec3 middle;
    Vec2 velocity;
    bool grounded = false, wall = false, edge = false;
    std::string module;
};

// Keeps two layers of button state: m_Buttons is what the plan wants, m_Device.buttons is what was
// last delivered, and Deliver derives the second from the first once per step. The plan, device,
// hero, finish and options are held by reference and must outlive the steps this service runs.
class Driver final : public EngineService {
public:
    Driver(const RoutePlan& plan, StepInputDevice& device, CharacterControllerBase& hero, FinishLevel& finish,
           const PlayOptions& options)
        : m_Plan(plan), m_Device(device), m_Hero(hero), m_Finish(finish), m_Options(options) {
        for (const char* axis : {"Horizontal", "Vertical", "AimHorizontal", "AimVertical"})
            m_Device.axes[axis] = 0;
        for (SceneObject* o : hero.GetScene().GetObjects()) {
            const std::string& id = o->GetFileId();
            // Takes the legs themselves and not objects below them: "leg.a" is kept as "a", while
            // "leg.a.floor" has a further dot and is passed over. The scene's order is kept
            // because CurrentLeg depends on it.
            if (id.rfind("leg.", 0) == 0 && id.find('.', 4) == std::string::npos)
                m_Legs.push_back(id.substr(4));
        }
    }

    // The order inside a step matters. Cues run before the runner's jump, so a `bot` cue counts at
    // once and a jump asked for by a cue keeps the runner from asking for another. Deliver comes
    // after both, so their changes reach the device in this same step, and the trace shows what
    // was delivered.
    void OnFixedStepBegin(Engine& engine) override {
        ++m_Step;
        if (m_Finish.HasFinished() && m_FinishedAt < 0) m_FinishedAt = m_Step;
        const HeroView view = View();
        if (m_FinishedAt >= 0) {
            m_Device.axes["Horizontal"] = 0;
            m_Device.axes["Vertical"] = 0;
            // Entries are reset, not erased: Deliver walks this map, so a button still down needs
            // its entry to be released.
            for (auto& [name, b] : m_Buttons) b = {};
        } else {
            RunCues(engine, view);
            if (m_Bot && view.grounded && !BotJumping()) {
                if (const int steps = DecideRunnerJump(engine, m_Hero, m_Policy); steps > 0)
                    Press("Jump", steps);
            }
        }
        Deliver();
        if (m_Options.trace) Trace(engine, view);
    }

    // After the characters' phase: the module that moved the hero in this step, one-step moves included.
    void OnSimulate(Engine&, double) override {
        if (AbilityDriver* modules = m_Hero.GetAbilityModuleManager()) {
            const std::string moved = modules->GetNameOfThisStepsMove();
            if (!moved.empty()) ++m_ModuleSteps[moved];
        }
    }

    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }
    int FinishedAt() const { return m_FinishedAt; }
    int Step() const { return m_Step; }
    size_t CuesDone() const { return m_Next; }
    const std::map<std::string, int>& ModuleSteps() const { return m_ModuleSteps; }
    std::string Waiting() const {
        if (m_Next >= m_Plan.cues.size()) return "all cues done";
        const Cue& c = m_Plan.cues[m_Next];
        return "waiting on line " + std::to_string(c.line) + " \"" + c.text + "\"";
    }
    // The hero in the leg he is in, for messages.
    std::string Where() {
        // Positions are given in the leg's own frame, as a plan writes them, so the printed
        // numbers can be compared directly with a cue's. With no matching leg they stay world
        // coordinates.
        const HeroView v = View();
        const std::string leg = CurrentLeg(v.middle);
        Vec3 p = v.middle;
        if (SceneObject* o = LegObject(leg)) p = o->InverseTransformPoint(v.middle);
        char text[160];
        std::snprintf(text, sizeof text, "hero at %s:%.2f, feet %.2f, velocity (%.2f, %.2f), %s, module %s",
                      leg.empty() ? "world" : leg.c_str(), p.x, p.y - kMiddleAboveFeet, v.velocity.x,
                      v.velocity.y, v.grounded ? "grounded" : "airborne",
                      v.module.empty() ? "Default" : v.module.c_str());
        return text;
    }

private:
    // Without a collider the hero counts as still, airborne and touching nothing; without an
    // ability driver the module name stays empty, which is read as "Default".
    HeroView View() {
        HeroView v;
        v.middle = m_Hero.GetSceneObject().GetPosition();
        if (ControlledCollider* body = m_Hero.GetCollider()) {
            v.velocity = body->GetVelocity();
            v.grounded = body->IsGrounded();
            v.wall = body->IsPartiallyTouchingWall();
            v.edge = body->IsTouchingEdge();
        }
        if (AbilityDriver* modules = m_Hero.GetAbilityModuleManager())
            v.module = modules->GetCurrentModuleName();
        return v;
    }

    // The last leg (in the order the level lists them) whose plane the hero is in and whose start he has
    // reached: at a corner both legs' planes meet, and the new one is his.
    std::string CurrentLeg(Vec3 middle) {
        std::string best;
        for (const std::string& leg : m_Legs) {
            const Vec3 p = LegObject(leg)->InverseTransformPoint(middle);
            // A later match overwrites an earlier one, which makes the last leg win. A local x of
            // -2 already counts as in the leg, -3 does not; there is no limit at the far end.
            if (std::fabs(p.z) < kInPlane && p.x >= -kBeforeLegStart) best = leg;
        }
        return best;
    }

    SceneObject* LegObject(const std::string& leg) {
        if (leg.empty()) return nullptr;
        return m_Hero.GetScene().FindObjectByFileId("leg." + leg);
    }

    // Whether a condition holds; a leg the scene lacks fails the run.
    bool Holds(const Condition& c, const HeroView& v) {
        using K = Condition::Kind;
        switch (c.kind) {
            case K::XAtLeast:
            case K::XAtMost:
            case K::YAtLeast:
            case K::YAtMost: {
                SceneObject* leg = LegObject(c.leg);
                if (!leg) {
                    m_Error = "the level has no leg \"" + c.leg + "\"";
                    return false;
                }
                // x is compared at the capsule's middle, but y at the feet: a middle at local
                // height 3 means feet at 2, so "y>=a:2" holds.
                const Vec3 p = leg->InverseTransformPoint(v.middle);
                if (c.kind == K::XAtLeast) return p.x >= c.value;
                if (c.kind == K::XAtMost) return p.x <= c.value;
                const float feet = p.y - kMiddleAboveFeet;
                return c.kind == K::YAtLeast ? feet >= c.value : feet <= c.value;
            }
            case K::Grounded:
                return v.grounded;
            case K::Airborne:
                return !v.grounded;
            case K::Rising:
                // Rising and falling leave a gap between -0.01 and 0.01 where neither holds, as
                // for a hero standing on the ground.
                return v.velocity.y > kStillVertical;
            case K::Falling:
                return v.velocity.y < -kStillVertical;
            case K::Wall:
                return v.wall;
            case K::Edge:
                return v.edge;
            case K::Module:
                return (v.module.empty() ? std::string("Default") : v.module) == c.name;
            case K::Steps:
                // After a cue that acted in step 100, "steps=8" holds from step 108 on. The count
                // is at least 1, so such a cue cannot run in the same step as the one before it.
                // For the first cue m_LastCueStep is 0 and steps are numbered from 1, so "steps=8"
                // holds from step 8.
                return m_Step - m_LastCueStep >= static_cast<int>(c.value);
            case K::TimeAtLeast:
                // While no level timer is registered the condition is false, so the cue waits.
                return LevelTimer::levelTime.Get() && LevelTimer::levelTime->time >= c.value;
        }
        return false;
    }

    void RunCues(Engine& engine, const HeroView& v) {
        (void)engine;
        // Goes on to the next cue in the same step until one has to wait, the plan ends or an
        // error is set. A cue without conditions leaves `all` true and acts at once.
        while (m_Next < m_Plan.cues.size() && !Failed()) {
            const Cue& cue = m_Plan.cues[m_Next];
            bool all = true;
            for (const Condition& c : cue.conditions) {
                // Conditions after the first false one are not looked at, so a wrong leg name
                // further along the line shows up only once those before it hold.
                all = Holds(c, v);
                if (!all) break;
            }
            if (!all) return;
            for (const Action& a : cue.actions) Act(a);
            if (m_Options.trace) std::printf("%6d  line %d acts: %s\n", m_Step, cue.line, cue.text.c_str());
            m_LastCueStep = m_Step;
            ++m_Next;
        }
    }

    void Act(const Action& a) {
        using K = Action::Kind;
        switch (a.kind) {
            case K::Horizontal:
                m_Device.axes["Horizontal"] = a.value;
                break;
            case K::Vertical:
                m_Device.axes["Vertical"] = a.value;
                break;
            case K::Aim:
                m_Device.axes["AimHorizontal"] = a.value;
                m_Device.axes["AimVertical"] = a.value2;
                break;
            case K::Press:
                if (CheckButton(a.button)) Press(a.button, static_cast<int>(a.value));
                break;
            case K::Hold:
                // -1 keeps the button out of Deliver's countdown, so it stays down until a
                // release, a later timed press or the finish.
                if (CheckButton(a.button)) Press(a.button, -1);
                break;
            case K::Release:
                // Drops the hold, the countdown and a pending press together. The release itself
                // reaches the game through Deliver, which sees that the button was down in the
                // step before.
                if (CheckButton(a.button)) m_Buttons[a.button] = {};
                break;
            case K::Bot:
                m_Bot = a.value > 0.5f;
                break;
        }
    }

    // Must pass before m_Buttons is touched, since Press and the release create an entry for
    // whatever name they get. A hero without a PlayerInput has no buttons, so each name fails. The
    // error set here makes RunCues stop and PlayRoute end the run.
    bool CheckButton(const std::string& name) {
        const PlayerInput* input = m_Hero.GetSceneObject().GetComponent<PlayerInput>();
        const std::vector<std::string> names = input ? input->GetButtonNames() : std::vector<std::string>{};
        if (std::find(names.begin(), names.end(), name) != names.end()) return true;
        m_Error = "the hero has no button \"" + name + "\"";
        return false;
    }

    void Press(const std::string& name, int steps) {
        ButtonPlan& b = m_Buttons[name];
        // Has to read `held` before the next line sets it. A button that is already down must come
        // up for a step, or the game would see one long hold and no second press.
        b.pressPending = b.held;
        b.held = true;
        b.stepsLeft = steps;
    }

    // True for a Jump held by a cue as well as by the runner, so the runner never cuts into a jump
    // the plan asked for. It uses find because operator[] would add an entry and is not allowed in
    // a const method.
    bool BotJumping() const {
        auto it = m_Buttons.find("Jump");
        return it != m_Buttons.end() && it->second.held;
    }

    // The buttons' states for this step, their edges from the step before.
    void Deliver() {
        for (auto& [name, b] : m_Buttons) {
            StepButtonState& s = m_Device.buttons[name];
            // The device still holds the state of the step before; it is read here because the
            // assignment at the end of the loop overwrites it.
            const bool was = s.held;
            bool now = b.held;
            if (b.pressPending) {
                now = false;  // released now, pressed again next step
                b.pressPending = false;
            } else if (b.held && b.stepsLeft >= 0) {
                // The release falls in the step after the last held one. A press of 2 counts 2 to
                // 1 and 1 to 0 with the button down, then finds 0 and lets go: exactly two steps
                // down. A pending press does not count its released step, so it keeps its full
                // length.
                if (b.stepsLeft == 0) {
                    b.held = false;
                    now = false;
                } else {
                    --b.stepsLeft;
                }
            }
            // Held now, went down in this step, came up in this step. The two edges last one step,
            // because the next step compares with the state stored here.
            s = {now, now && !was, !now && was};
        }
        ++m_Device.stateId;
    }

    void Trace(Engine& engine, const HeroView& v) {
        (void)engine;
        std::string where = Where();
        std::string held;
        for (const auto& [name, s] : m_Device.buttons)
            if (s.held) held += " " + name;
        std::printf("%6d  cue %zu  stick %.2f %.2f  %s%s%s\n", m_Step, m_Next, m_Device.axes["Horizontal"],
                    m_Device.axes["Vertical"], where.c_str(), v.wall ? " wall" : "", v.edge ? " edge" : "");
        if (!held.empty()) std::printf("        held%s\n", held.c_str());
    }

    const RoutePlan& m_Plan;
    StepInputDevice& m_Device;
    CharacterControllerBase& m_Hero;
    FinishLevel& m_Finish;
    const PlayOptions& m_Options;
    // Kept for the whole run and handed to each DecideRunnerJump call.
    RunnerPolicy m_Policy;
    std::map<std::string, ButtonPlan> m_Buttons;
    std::map<std::string, int> m_ModuleSteps;
    std::string m_Error;
    std::vector<std::string> m_Legs;  // the level's legs, in order
    size_t m_Next = 0;
    int m_Step = 0;
    int m_LastCueStep = 0;
    // -1 until the first step that sees the finish passed; from then on cues no longer run.
    int m_FinishedAt = -1;
    bool m_Bot = false;
};

}  // namespace

// The path becomes the plan's file name and so the start of each parse message. An empty file
// reads as empty text and fails in the parser for want of a route line.
std::optional<RoutePlan> ReadRoutePlan(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseRoutePlan(text.str(), file.string(), error);
}

RouteResult PlayRoute(const RoutePlan& plan, const PlayOptions& options) {
    RouteResult result;
    auto device = std::make_unique<StepInputDevice>();
    // Taken before the device is moved into the session. Moving the unique_ptr does not move the
    // object, so the reference stays good while the session keeps the device.
    StepInputDevice& planDevice = *device;
    LevelSession session(std::move(device), plan.seed);
    Engine& engine = session.GetEngine();
    std::string error;
    const bool loaded =
        plan.level > 0 ? session.LoadLevel(plan.level, error) : session.LoadSceneFile(plan.sceneFile, error);
    if (!loaded) {
        result.failure = plan.file + ": " + error;
        return result;
    }
    Scene& scene = engine.GetActiveScene();
    CharacterControllerBase* hero = nullptr;
    // Keeps the first tagged object that has a character controller and passes over tagged ones
    // without.
    for (SceneObject* o : scene.FindObjectsWithTag("Player"))
        if (!hero) hero = o->GetComponent<CharacterControllerBase>();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    if (!hero || !finish || !hero->GetCollider()) {
        result.failure = plan.file + ": the scene " + session.SceneName() + " has no hero or no finish";
        return result;
    }
    // The track names the scene as the app's --record does, so that the app replays it too.
    auto& recording = engine.AddService<InputRecording>(
        std::make_unique<InputRecording>(session.SceneName(), plan.seed, engine.GetClock().GetFixedStep()));
    Driver& driver =
        engine.AddService<Driver>(std::make_unique<Driver>(plan, planDevice, *hero, *finish, options));
    // The time limit in whole steps, fractions dropped: 10 s at a step of 0.25 s would give 40.
    const uint64_t maxSteps = static_cast<uint64_t>(options.maxSeconds / engine.GetClock().GetFixedStep());
    // Adds the hero's place and the cue waited on as they are at the time of the call, so it is
    // called before any further frame runs.
    auto fail = [&](const std::string& what) {
        result.failure = plan.file + ": " + what + " after " + std::to_string(driver.Step()) + " steps; " +
                         driver.Where() + "; " + driver.Waiting();
    };
    while (engine.GetClock().GetStepCount() < maxSteps) {
        engine.RunFrame(1.0 / 60.0);
        if (driver.Failed()) {
            fail(driver.Error());
            break;
        }
        // A time scale of exactly zero is taken as the hero's death. The Driver's own error is
        // checked first, so a plan error is the one reported when both come in the same frame.
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            result.died = true;
            fail("the hero died");
            break;
        }
        // With the finish seen in step 500 the run ends once step 510 is reached.
        if (driver.FinishedAt() >= 0 && driver.Step() >= driver.FinishedAt() + kStepsAfterFinish) break;
    }
    result.finished = finish->HasFinished();
    // Reports the time limit only when nothing else went wrong, so the first cause is kept.
    if (result.failure.empty() && !result.finished)
        fail("not finished within " + std::to_string(static_cast<int>(options.maxSeconds)) + " s");
    // From here on the result is filled for failed runs too, so a run that died still gives its
    // steps, cues and track. Only the early returns above leave these at their defaults.
    result.steps = driver.Step();
    result.cuesDone = static_cast<int>(driver.CuesDone());
    result.moduleSteps = driver.ModuleSteps();
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) result.levelTime = timer->time;
    // Copied, because the recording belongs to the engine and goes away with the session when this
    // function returns.
    if (const InputTrack* track = recording.GetTrack()) result.track = *track;
    return result;
}

}  // namespace velmar::route
