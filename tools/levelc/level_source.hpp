#pragma once
// The compact level source (content/levels/levelNN.lvl) and its expansion into a scene file.
//
//   level 1 "First Steps" world 1
//   stars 45 60                 # time for 3 stars, time for 2 stars
//   lock Dash DoubleJump        # abilities locked at the start
//   camera 30
//   label modules               # show the running ability module's name over the hero (test courses)
//   leg a
//   |   S      C        F   |   # rows between pipes; the bottom row is y = 0; 1 char = 1 unit
//   |#######  ##############|
//   leg b from a at 62 turn +90 time 0.6
//   ...
//   objects
//   k enemy "Boar" patrol -4..+4 speed 0.5
//
// A long leg can be drawn in blocks: a `more` line inside a leg starts rows that continue the ones before it
// to the right (bottom rows aligned, the shorter block filled with air on top), so each stretch is drawn and
// commented on its own.
//
// The second play plane (`back depth D`): a `back` line inside a leg starts that leg's back rows, drawn the
// same way and placed D units behind its front rows. A course (a test scene outside the build list) starts
// with `course NAME "Title" world W` instead of the level line and becomes the scene course_NAME.
//
// Rides, movers and plane changes are object lines whose key is a letter in the grid:
//   a rope b [skate] [letgo D] [curve (dx,dy) (dx,dy)]  a zipline from a's cell to b's (control points
//                                                        as offsets from each anchor)
//   m mover (dx,dy) SECONDS [ease]     the m cells as a platform that travels by (dx,dy) and back
//   p path (x,y) SECONDS (x,y) SECONDS ... [jump]        through offsets from where it is drawn
//   b balance DEGREES SECONDS          rocks +-DEGREES, one swing per SECONDS
//   r rotate DEGREES_PER_SECOND
//   l launch g [height H] [time T]     a launch volume over the l cells, thrown to g (front or back rows)
//   t teleport g                       a door to g, entered with TeleportEnter
//
// Two header lines change the hero: `autorun [DX DY]` makes the level an auto-runner (the hero runs by
// himself along (DX, DY), by default (1, 0), and the on-screen controls show only slide, sprint and jump);
// `hover` places the hovering character (hover_hero: no gravity, flown with the movement input).
// Props (trap doors, spike beds, fires, gates, enemies, collectibles, pads, braziers) are cells and object
// lines too: see levelc/level_props.hpp.
// Teaching a move: `u shrine NAME... [say "TEXT"]` unlocks modules the lock line locked once the hero reaches
// u's column; `z relock NAME... [say "TEXT"]` locks them again there (the end of a zone a shrine opened);
// `s sign "TEXT"` stands text behind the path.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmar::levels {

struct Leg {
    std::string name;
    std::string parent;     // empty for the first leg
    int cornerColumn = 0;   // column of the parent leg where this leg starts
    float turnDegrees = 0;  // about world up; + turns left seen from above
    float turnTime = 0.6f;
    bool startsInactive = false;    // "off": the corner is switched on later by a collectible
    std::vector<std::string> rows;  // top row first, as written
    int sourceLine = 0;
    std::vector<std::string> backRows;  // the back plane's rows (`back` inside the leg), top row first
    int backSourceLine = 0;
    std::string backOf;  // expansion only: these are the back rows of that leg
    // Where each block of the leg's front rows starts (`more` lines join blocks left to right), column 0
    // first.
    std::vector<int> blockColumns;
};

struct ObjectEntry {
    std::string key;  // the grid letter or "*n"
    std::vector<std::string> words;
    int sourceLine = 0;
};

struct LevelSource {
    std::string file;
    int number = 0;
    std::string course;  // a course's name (course_NAME); empty for a level
    std::string title;
    int world = 1;
    float time3Stars = 0;
    float time2Stars = 0;
    std::vector<std::string> locks;
    float cameraDistance = 30;
    bool autoRun = false;
    float autoRunX = 1.0f;  // the direction an auto-runner holds
    float autoRunY = 0.0f;
    bool hover = false;
    std::optional<float> backDepth;
    bool moduleLabel = false;
    std::vector<Leg> legs;
    std::vector<ObjectEntry> objects;
};

// Parses a source text. On failure returns nothing and sets `error` to "<file>:<line>: <what>".
std::optional<LevelSource> ParseLevel(const std::string& text, const std::string& file, std::string& error);

struct Box {
    float x0, y0, x1, y1;  // in the leg's grid units
};
// `#` cells merged into maximal boxes: horizontal runs, then runs with equal extents stacked upwards.
std::vector<Box> MergeCells(const std::vector<std::string>& rows, char cell);

// Where the way runs under a ceiling: a column whose ground reaches the leg's top row is a hall's ceiling
// (nothing stands on the top of the picture), so the way is the top of the ground under it (-1 over a pit).
// Every other column's is its highest ground, and so is a wall from the top row to the bottom and a roof
// over a passage less than 3 rows high (a low passage, which the report judges as one). `ceilings` gets the ceiling's lowest row per column (-1: sky).
std::vector<int> TopsUnderCeilings(const std::vector<std::string>& rows, std::vector<int>& ceilings);

struct Gap {
    std::string leg;
    int fromColumn;   // last column with ground before the gap
    int width;        // edge to edge, in units
    int deltaHeight;  // landing height minus take-off height
    bool withinReach;
    // What lets the hero over a gap a jump cannot clear: "water" (swum across), "net" (crawled across),
    // "rope", "mover", "launch", "teleport", "pad" or "tree" (a felled trunk lying across it) (and for a
    // step "ladder"); empty when jumped.
    std::string bridgedBy = "";
    // The first move of the reach table (older moves first) that clears it by the world's sizing rule, or
    // "wall jumps" for a step in a chimney; empty when nothing does.
    std::string needs = "";
    // Only a move the level teaches clears it, and the older ones fail even at their bounds.
    bool gate = false;
    // A face to wall-jump from stands within a chimney's width in front of the step or the gap's landing.
    bool facingWall = false;
    // The landing's front is a solid face (not a plank or a beam) the hero can cling to.
    bool faceAtLanding = false;
    // Rows of air between the take-off's floor and the lowest ceiling over the take-off, the gap or the
    // landing (world 3's halls); -1 under open sky.
    int headroom = -1;
};

// Whether a move the level's triggers unlock can be made necessary (a gap only it clears) and how many
// gaps on the way are such gates.
struct TeachingCheck {
    std::string move;
    bool gateable = false;  // one of its moves carries farther than every older move at its bound
    int gates = 0;
};

struct Expansion {
    std::string sceneJson;  // the scene file
    std::vector<Gap> gaps;
    // Steps up on the way higher than the world's plain step-up (width 0, fromColumn the column below).
    std::vector<Gap> steps;
    std::vector<TeachingCheck> teaching;  // per move the level's shrines teach
    std::vector<std::string> warnings;
};

// Expands a parsed level into a scene file (stable ids: leg.kind.n) and a gap report.
std::optional<Expansion> ExpandLevel(const LevelSource& level, std::string& error);

// The widest flat gap a plain running jump must clear in a world (0.65 / 0.75 / 0.85 of its measured reach).
int MaxPlainGap(int world);

}  // namespace velmar::levels
