#include "reach/reach.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "abilities/ability_module_manager.hpp"
#include "abilities/ability_unlock.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/step_input_device.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar::reach {
namespace {

// The walk's input limit: the ground dash is over once the speed is back to it.
constexpr float kWalkLimit = 18.0f;
// A move is given up after this long (a jetpack flight and its fall take about 4 s).
constexpr int kMaxSteps = 600;
// How long the hero settles on the floor before a script starts.
constexpr int kSettleSteps = 20;
// The hero takes off at most this far before the floor's end.
constexpr float kTakeoffBeforeEdge = 0.3f;
// The same-step re-press is tried this many steps after the take-off, one by one.
constexpr int kRepressSearchSteps = 40;
// The zipline module's top speed (content/templates/zipline.json), less what rounding leaves of it.
constexpr float kRopeTopSpeed = 21.99f;
// A level rope 0.15 above a standing hero's head, from just before the floor's end to 20 past it.
const char* const kReachRope =
    R"( {"id": "rope.a1", "name": "RopeAnchor", "position": [-1, 1.9, 0]},
 {"id": "rope.a2", "name": "RopeAnchor", "position": [20, 1.9, 0]},
 {"id": "rope.carrier", "name": "RopeCarrier"},
 {"id": "rope", "template": "zipline_rope", "overrides": [{"type": "Zipline", "m_Anchor1": {"ref": "rope.a1"},
  "m_Anchor2": {"ref": "rope.a2"}, "m_ColPointTransform": {"ref": "rope.carrier"}}]})";

// The script's inputs, written before each step.
class ScriptDevice final : public StepInputDevice {
public:
    // Held buttons make their own edges; a re-press is a press now and the release the step after.
    void Hold(const std::string& name, bool held, bool repress = false) {
        StepButtonState& s = buttons[name];
        const bool was = s.held && !m_ReleaseNext[name];
        if (m_ReleaseNext[name]) {
            m_ReleaseNext[name] = false;
            s = {false, false, true};
            return;
        }
        s = {held, held && (!was || repress), !held && was};
        if (held && was && repress) m_ReleaseNext[name] = true;
    }

private:
    std::map<std::string, bool> m_ReleaseNext;
};

// A floor whose top is y = 0 from `floorStart` to `floorEnd`, and the hero standing on it at `heroX`.
class World {
public:
    bool Load(float floorStart, float floorEnd, float heroX, const std::vector<std::string>& unlocked,
              std::string& error, const std::string& extraObjects = "") {
        Log::SetEchoToStderr(false);
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        auto d = std::make_unique<ScriptDevice>();
        device = d.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(d)));
        const float width = floorEnd - floorStart;
        const std::string text =
            "{\"name\": \"reach\", \"objects\": [\n"
            " {\"id\": \"floor\", \"name\": \"Floor\", \"position\": [" +
            std::to_string(floorStart + width / 2) + ", -1, 0], \"scale\": [" + std::to_string(width) +
            ", 2, 4], \"colliders\": [{\"shape\": \"box\"}]},\n"
            " {\"id\": \"hero\", \"template\": \"hero\", \"position\": [" +
            std::to_string(heroX) + ", 1, 0]}" +
            (extraObjects.empty() ? std::string() : ",\n" + extraObjects) + "\n]}\n";
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("velmar_reach_" + std::to_string(::getpid()) + ".json");
        std::ofstream(path) << text;
        const bool loaded = engine.LoadSceneFile(path.string());
        std::filesystem::remove(path);
        if (!loaded) {
            error = "cannot load the reach scene";
            for (const LogLine& line : Log::Lines()) {
                if (line.level == LogLevel::Error) error += ": " + line.text;
            }
            return false;
        }
        hero = engine.GetActiveScene().FindComponent<GroundedCharacterController>();
        manager = hero ? dynamic_cast<AbilityModuleManager*>(hero->GetAbilityModuleManager()) : nullptr;
        if (!hero || !hero->GetCollider() || !manager) {
            error = "the hero template has no grounded controller, collider or module manager";
            return false;
        }
        // Only the move's own modules may run: a wall or ledge module, say, never takes over a flight.
        AbilityUnlockList locks;
        for (const Ref<AbilityModule>& m : manager->GetModules()) {
            if (!m.Get()) continue;
            const std::string& name = m->GetName();
            const bool open = std::find(unlocked.begin(), unlocked.end(), name) != unlocked.end();
            locks.m_List.push_back({name, !open});
        }
        manager->ApplyAbilityUnlockList(locks);
        Controls stand;
        stand.move = 0.0f;
        for (int i = 0; i < kSettleSteps; ++i) Step(stand);
        return true;
    }

    void Step(const Controls& c) {
        device->axes["Horizontal"] = c.move;
        device->axes["AimHorizontal"] = c.aim.x;
        device->axes["AimVertical"] = c.aim.y;
        device->Hold("Jump", c.jump, c.repressJump);
        device->Hold("Sprint", c.sprint);
        device->Hold("Dash", c.dash);
        ++device->stateId;
        engine.RunFixedStep();
    }

    Vec2 Position() const {
        const Vec3 p = hero->GetSceneObject().GetPosition();
        return {p.x, p.y};
    }
    Vec2 Velocity() const { return hero->GetCollider()->GetVelocity(); }
    bool Grounded() const { return hero->GetCollider()->IsGrounded(); }
    float Dt() const { return engine.GetClock().GetFixedStepF(); }

    Engine engine;
    ScriptDevice* device = nullptr;
    GroundedCharacterController* hero = nullptr;
    AbilityModuleManager* manager = nullptr;
};

}  // namespace

Arc Measure(const MoveSpec& move, std::string& error) {
    Arc arc;
    World world;
    if (!world.Load(-400.0f, 0.0f, move.startX, move.modules, error, move.extraObjects)) return arc;
    HeroView view;
    Vec2 takeoff;
    double lastJump = world.hero->GetLastJumpTime();
    Vec2 before = world.Position();
    std::array<bool, kLandingRises.size()> crossed{};
    for (int step = 0; step < kMaxSteps; ++step) {
        view.step = step;
        view.position = world.Position();
        view.velocity = world.Velocity();
        view.grounded = world.Grounded();
        if (view.takeoffStep >= 0 && view.apexStep < 0 && view.velocity.y <= 0.0f) view.apexStep = step;
        before = view.position;
        world.Step(move.script(view));
        if (view.takeoffStep < 0 && world.hero->GetLastJumpTime() != lastJump) {
            view.takeoffStep = step;
            takeoff = before;
            arc.jumped = true;
            arc.takeoffSpeed = std::fabs(view.velocity.x);
        }
        lastJump = world.hero->GetLastJumpTime();
        if (view.takeoffStep < 0) continue;
        const Vec2 now = world.Position();
        if (now.y - takeoff.y > arc.maxHeight) {
            arc.maxHeight = now.y - takeoff.y;
            arc.apexDistance = now.x - takeoff.x;
        }
        // Coming down through a landing height: where between this step's start and end.
        if (now.y < before.y) {
            for (size_t i = 0; i < kLandingRises.size(); ++i) {
                const float h = takeoff.y + kLandingRises[i];
                if (crossed[i] || now.y > h || before.y < h || arc.maxHeight < kLandingRises[i]) continue;
                crossed[i] = true;
                const float t = (before.y - h) / (before.y - now.y);
                arc.distance[i] = before.x + (now.x - before.x) * t - takeoff.x;
                if (kLandingRises[i] == 0.0f) {
                    arc.airTime = (static_cast<float>(step - view.takeoffStep) + t) * world.Dt();
                }
            }
        }
        if (now.y < takeoff.y + *std::min_element(kLandingRises.begin(), kLandingRises.end()) - 1.0f) break;
    }
    if (!arc.jumped) error = move.name + ": the hero never jumped";
    return arc;
}

Arc MeasureRepressBound(int& a_BestStep, std::string& error) {
    Arc best;
    a_BestStep = -1;
    for (int k = 1; k <= kRepressSearchSteps; ++k) {
        MoveSpec move{"double jump, same-step re-press", {"DoubleJump"}, -80.0f, [k](const HeroView& v) {
                          Controls c;
                          c.jump = (v.takeoffStep < 0 && v.position.x >= -kTakeoffBeforeEdge) ||
                                   v.takeoffStep >= 0;
                          c.repressJump = v.takeoffStep >= 0 && v.step == v.takeoffStep + k;
                          return c;
                      }};
        const Arc arc = Measure(move, error);
        if (!error.empty()) return best;
        if (arc.maxHeight > best.maxHeight) {
            best = arc;
            a_BestStep = k;
        }
    }
    return best;
}

GroundDash MeasureGroundDash(std::string& error) {
    GroundDash dash;
    World world;
    if (!world.Load(-400.0f, 400.0f, -300.0f, {"Dash"}, error)) return dash;
    const float dt = world.Dt();
    for (int i = 0; i < 100; ++i) world.Step({});
    dash.runSpeed = world.Velocity().x;
    const float start = world.Position().x;
    Controls press;
    press.aim = {1.0f, 0.0f};
    press.dash = true;
    world.Step(press);
    int steps = 1;
    while (world.Velocity().x > kWalkLimit && steps < kMaxSteps) {
        world.Step({});
        ++steps;
    }
    dash.seconds = static_cast<float>(steps) * dt;
    dash.distance = world.Position().x - start;
    // The same time of plain running from the same speed, in a second world.
    World run;
    if (!run.Load(-400.0f, 400.0f, -300.0f, {"Dash"}, error)) return dash;
    for (int i = 0; i < 100; ++i) run.Step({});
    const float runStart = run.Position().x;
    for (int i = 0; i < steps; ++i) run.Step({});
    dash.gainOverRun = dash.distance - (run.Position().x - runStart);
    return dash;
}

Cruise MeasureCruise(bool sprint, std::string& error) {
    Cruise cruise;
    World world;
    if (!world.Load(-400.0f, 400.0f, -300.0f, {"Sprint"}, error)) return cruise;
    Controls c;
    c.sprint = sprint;
    for (int i = 0; i < 50; ++i) world.Step(c);
    cruise.low = 1e9f;
    constexpr int kSamples = 100;
    double sum = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        world.Step(c);
        const float v = world.Velocity().x;
        cruise.low = std::min(cruise.low, v);
        cruise.high = std::max(cruise.high, v);
        sum += v;
    }
    cruise.mean = static_cast<float>(sum / kSamples);
    return cruise;
}

std::vector<MoveSpec> TableMoves() {
    // Run up and take off at the floor's end.
    const auto atEdge = [](const HeroView& v) {
        return v.takeoffStep < 0 && v.position.x >= -kTakeoffBeforeEdge;
    };
    const auto airborne = [](const HeroView& v) { return v.takeoffStep >= 0; };
    std::vector<MoveSpec> moves;

    moves.push_back({"tap hop", {}, -80.0f, [=](const HeroView& v) {
                         Controls c;
                         c.jump = atEdge(v);
                         return c;
                     }});
    moves.push_back({"full jump, running", {}, -80.0f, [=](const HeroView& v) {
                         Controls c;
                         c.jump = atEdge(v) || airborne(v);
                         return c;
                     }});
    moves.push_back({"full jump from a standstill", {}, -kTakeoffBeforeEdge, [](const HeroView& v) {
                         Controls c;
                         // Stand still first; then jump and push forward together.
                         const bool go = v.step >= 10;
                         c.move = go ? 1.0f : 0.0f;
                         c.jump = go;
                         return c;
                     }});
    moves.push_back({"sprint jump", {"Sprint"}, -80.0f, [=](const HeroView& v) {
                         Controls c;
                         c.sprint = true;
                         c.jump = atEdge(v) || airborne(v);
                         return c;
                     }});
    // Let go of jump at the top and press it again in the next step (a human double jump: the release
    // cuts nothing, the rise is already spent).
    moves.push_back({"double jump, near the apex", {"DoubleJump"}, -80.0f, [=](const HeroView& v) {
                         Controls c;
                         c.jump = atEdge(v) || (airborne(v) && (v.apexStep < 0 || v.step > v.apexStep));
                         return c;
                     }});
    moves.push_back({"dash forward at the apex", {"Dash"}, -80.0f, [=](const HeroView& v) {
                         Controls c;
                         c.jump = atEdge(v) || airborne(v);
                         c.aim = {1.0f, 0.0f};
                         c.dash = v.apexStep >= 0 && v.step == v.apexStep;
                         return c;
                     }});
    for (const auto& [name, aim] : {std::pair{"dash diagonally up at the apex", Vec2{1.0f, 1.0f}},
                                    std::pair{"dash straight up at the apex", Vec2{0.0f, 1.0f}}}) {
        moves.push_back({name, {"Dash"}, -80.0f, [=](const HeroView& v) {
                             Controls c;
                             c.jump = atEdge(v) || airborne(v);
                             c.aim = aim;
                             c.dash = v.apexStep >= 0 && v.step == v.apexStep;
                             return c;
                         }});
    }
    // Double jump at the first apex, then dash forward at the second.
    moves.push_back({"double jump, then dash at the 2nd apex",
                     {"DoubleJump", "Dash"},
                     -80.0f,
                     [=, second = std::make_shared<int>(-1)](const HeroView& v) {
                         Controls c;
                         c.jump = atEdge(v) || (airborne(v) && (v.apexStep < 0 || v.step > v.apexStep));
                         c.aim = {1.0f, 0.0f};
                         if (v.apexStep >= 0 && v.step > v.apexStep + 1 && *second < 0 &&
                             v.velocity.y <= 0.0f) {
                             *second = v.step;
                         }
                         c.dash = *second >= 0 && v.step == *second;
                         return c;
                     }});
    // A level rope from above the floor's end, in reach of the head: the hero walks off the end onto it,
    // rides up to the top speed and jumps off, holding jump. The rope ends before the flight comes down, so
    // the landing is not caught by it again.
    moves.push_back({"zipline jump-off (riding at 22)",
                     {"Zipline"},
                     -80.0f,
                     [](const HeroView& v) {
                         Controls c;
                         c.jump =
                             (v.takeoffStep < 0 && v.position.x > 0.0f && v.velocity.x >= kRopeTopSpeed) ||
                             v.takeoffStep >= 0;
                         return c;
                     },
                     kReachRope});
    // Hold jump through the top: the jetpack takes over once the rise is spent and flies on a full tank.
    moves.push_back({"jetpack, full tank from the apex", {"Jetpack"}, -80.0f, [=](const HeroView& v) {
                         Controls c;
                         c.jump = atEdge(v) || airborne(v);
                         return c;
                     }});
    return moves;
}

}  // namespace velmar::reach
