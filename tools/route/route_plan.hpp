#pragma once
// A route plan (content/routes/levelNN.route): how a level's recorded route is played, as a list of cues
// over the hero's state. velmar-route plays the plan headless through the real game and writes the input
// the latch delivered as the level's track (content/tracks/levelNN.track), which the tests replay.
//
//   route level 4                 # or: route scene content/scenes/course_walls.json
//   seed 1                        # optional (default 1)
//   right                         # a cue without conditions acts at once: hold the stick right
//   x>=a:40 jump 12               # when the hero's middle is at column 40 of leg a or beyond: jump, 12 steps
//   wall airborne left jump 16    # touching a wall in the air: stick left and a 16-step jump (a wall jump)
//   steps=8 right                 # 8 steps after the cue before: steer back
//   module=LedgeHang up           # hanging from a ledge: push up (the edge climb)
//   x>=b:30 bot                   # the runner (velmar-levelbot's policy) jumps the plain stretch ahead
//
// Cues run in order. Each waits until all its conditions hold, then acts; a cue whose conditions already
// hold when the one before it acts runs in the same step. Stick and held buttons stay as the last cues left
// them. After the finish the stick is let go.
//
// Conditions (positions in a leg's own frame: x along the leg's columns, y the feet's height over its
// bottom row, so they read like the level source's grid):
//   x>=LEG:X  x<=LEG:X  y>=LEG:Y  y<=LEG:Y     the hero's middle (x) or feet (y) in that leg
//   grounded  airborne  rising  falling        the hero's contact and vertical speed
//   wall  edge                                 touching a wall at his side / a grabbable edge
//   module=NAME                                the running ability module ("Default": none)
//   steps=N                                    N steps after the cue before acted
//   time>=T                                    the level clock, seconds
// Actions:
//   right  left  stop                          the stick across (1, -1, 0); `stick H V` sets both
//   up  down  level                            the stick up and down (1, -1, 0)
//   jump N                                     press Jump and hold it N steps (1 = a tap)
//   press BUTTON N                             any button (Crouch, Sprint, Dash, ClimbRelease ...) for N
//   steps hold BUTTON  release BUTTON                hold a button until released aim H V the dash's aim axes
//   bot  nobot                                 the runner's jumps on or off (it holds the stick right)
#include <optional>
#include <string>
#include <vector>

namespace velmar::route {

struct Condition {
    enum class Kind {
        XAtLeast,
        XAtMost,
        YAtLeast,
        YAtMost,
        Grounded,
        Airborne,
        Rising,
        Falling,
        Wall,
        Edge,
        Module,
        Steps,
        TimeAtLeast
    };
    Kind kind = Kind::Grounded;
    std::string leg;   // the leg of a position
    std::string name;  // the module of Module
    float value = 0;   // position, steps or seconds
};

struct Action {
    enum class Kind { Horizontal, Vertical, Press, Hold, Release, Aim, Bot };
    Kind kind = Kind::Horizontal;
    std::string button;  // Press, Hold, Release
    float value = 0;     // axis value; Press: steps; Bot: 1 on, 0 off
    float value2 = 0;    // Aim: the vertical aim
};

struct Cue {
    std::vector<Condition> conditions;
    std::vector<Action> actions;
    int line = 0;
    std::string text;  // the line as written, for messages
};

struct RoutePlan {
    std::string file;
    int level = 0;          // a level (1..24), or 0 ...
    std::string sceneFile;  // ... a scene file (a test course)
    unsigned long long seed = 1;
    std::vector<Cue> cues;
};

// Parses a plan. On failure returns nothing and sets `error` to "<file>:<line>: <what>".
std::optional<RoutePlan> ParseRoutePlan(const std::string& text, const std::string& file, std::string& error);

}  // namespace velmar::route
