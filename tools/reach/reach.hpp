#pragma once
// The hero's reach, measured by playing the real hero (content/templates/hero.json) headless: each move is
// a script of per-step inputs on a floor that ends where the hero takes off, with open air beyond it. The
// level plan sizes gaps and steps from these figures.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace velmar::reach {

// What the script sees at the start of a step.
struct HeroView {
    int step = 0;   // steps since the script began
    Vec2 position;  // capsule centre
    Vec2 velocity;
    bool grounded = false;
    int takeoffStep = -1;  // the step the jump happened in, or -1
    int apexStep = -1;     // the first step after the take-off that began with the hero not rising, or -1
};

// The inputs held during one step. `repress` delivers a press of a button already held (released and
// pressed again between two steps): the latch reports the press now and the release in the next step.
struct Controls {
    float move = 1.0f;
    Vec2 aim;
    bool jump = false, sprint = false, dash = false;
    bool repressJump = false;
};

using Script = std::function<Controls(const HeroView&)>;

struct MoveSpec {
    std::string name;
    std::vector<std::string> modules;  // the hero's modules left unlocked; all others are locked
    float startX = -80.0f;             // where the hero starts on the floor, which ends at x = 0
    Script script;
    std::string extraObjects =
        "";  // scene objects the move needs besides the floor (a rope), as JSON entries
};

// Landing heights of the table, relative to the take-off (the rise of the feet).
inline constexpr std::array<float, 4> kLandingRises = {0.0f, 4.0f, 8.0f, -8.0f};

struct Arc {
    bool jumped = false;
    float maxHeight = 0.0f;     // highest rise of the feet above the take-off
    float apexDistance = 0.0f;  // travel of the capsule centre from the take-off to where it is highest
    // Travel of the capsule centre from the take-off until it comes down through each landing rise (none
    // when the arc never reaches that height).
    std::array<std::optional<float>, kLandingRises.size()> distance;
    float airTime = 0.0f;  // seconds until it comes down through the take-off height
    float takeoffSpeed = 0.0f;
};

// Plays one move and measures its arc; an error line and an empty arc when the scene cannot be made.
Arc Measure(const MoveSpec& move, std::string& error);

// The double jump's upper bound: jump held, then a release and re-press latched in one step (the release
// reaches the hero a step late, while the rise is above the cut speed, so nothing is cut), tried at each
// step after the take-off; the highest arc and the step it was pressed at.
Arc MeasureRepressBound(int& a_BestStep, std::string& error);

// A dash on the ground at running speed, and how long its extra speed lasts.
struct GroundDash {
    float runSpeed = 0.0f;     // speed just before the dash
    float seconds = 0.0f;      // until the speed is back to the walk's input limit
    float distance = 0.0f;     // covered in that time
    float gainOverRun = 0.0f;  // ahead of a plain run over the same time
};
GroundDash MeasureGroundDash(std::string& error);

// The speeds the hero cruises at on flat ground, walking and sprinting: the range and mean over 2 s.
struct Cruise {
    float low = 0.0f, high = 0.0f, mean = 0.0f;
};
Cruise MeasureCruise(bool sprint, std::string& error);

// The moves of the level plan's reach table, in its order.
std::vector<MoveSpec> TableMoves();

}  // namespace velmar::reach
