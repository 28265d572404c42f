#pragma once
// The hero's reach as velmar-reach and the movement notes measured it with the game's own hero, and the two
// ways the gap report reads it:
//  - sizing: a jump the route asks for lies within the world's share of a move's reach (0.65 / 0.75 / 0.85
//    of the distance, the world's plain step-up, ledges caught kLedgeReachSizing above the feet);
//  - bounds: what a player who knows every trick gets out of a move (the whole distance, the double jump's
//    same-step re-press, ledges caught at the top of the edge probe's band), which a skip check must beat.
#include <string>
#include <vector>

namespace velmar::levels {

struct ReachRow {
    std::string name;
    std::vector<std::string> modules;  // every one must be unlocked for the move
    float height = 0;                  // highest rise of the feet
    float apex = 0;                    // travel of the middle from the take-off to that height
    // Travel of the capsule's middle before it comes down to a landing level, 4 and 8 higher and 8 lower.
    // All 0 for a climb, which only goes up a face.
    float flat = 0, up4 = 0, up8 = 0, down8 = 0;
    bool boundOnly = false;  // a trick, never asked for: skip checks only
    // A move that reaches a face in its arc and climbs on from there: the rise it adds over the height it
    // clings at (0: it lands).
    float faceClimb = 0;
};

// Weakest first: the report names the first move that clears a jump.
const std::vector<ReachRow>& ReachRows();

// The share of a move's distance a required jump may use in a world (0.65 / 0.75 / 0.85).
float SizingShare(int world);
// The highest plain step a running jump is asked to land on in a world (6, else 8).
int PlainStepUp(int world);

// A ledge whose top is this far above the feet is caught: the edge probe's band is 1.60-2.05 above them.
inline constexpr float kLedgeReachSizing = 1.6f;
inline constexpr float kLedgeReachBound = 2.05f;

// How a jump is judged.
struct JumpRule {
    float share = 1.0f;                   // of the distance
    float ledgeReach = kLedgeReachBound;  // above the feet
    bool ledges = false;                  // the ledge modules are unlocked
    int plainStepUp = -1;                 // the plain jump's step limit (sizing); -1: its whole height
    bool sizing = false;                  // steps of taught moves are held to the share of their height
};
JumpRule SizingRule(int world, bool ledges);
JumpRule BoundRule(bool ledges);

// The distance a move carries landing `rise` higher (lower when negative): through the measured rises, on
// to where it tops out at its height, the 8-lower figure held for deeper drops.
float ReachAt(const ReachRow& row, float rise);

// Whether the move gets over a gap `width` columns wide (0: a step up a face) onto ground `rise` higher;
// `face`: the landing is a solid face it can cling to.
bool Clears(const ReachRow& row, int width, int rise, const JumpRule& rule, bool face = false);

// A move under a low ceiling (world 3's halls), measured in the game with the real hero running off the edge
// of a floor under a ceiling `headroom` above it: a jump bonks and comes down at once, a second jump bonks
// again, and a dash replaces the falling speed with its own and carries on level.
struct RoofReachRow {
    std::string name;
    std::vector<std::string> modules;  // every one must be unlocked for the move
    int headroom = 0;                  // rows of air between the floor and the ceiling
    // Travel of the capsule's middle from the edge before the feet come down to the take-off level, and to
    // kLedgeReachSizing and kLedgeReachBound below it (a ledge caught by the hands).
    float flat = 0, ledgeSizing = 0, ledgeBound = 0;
    bool boundOnly = false;  // a timing no route asks for: skip checks only
};
// Weakest first.
const std::vector<RoofReachRow>& RoofReachRows();

// Whether the move gets over a gap `width` wide onto ground `rise` higher under a ceiling `headroom` over the
// floor. Only level landings under the ceilings the rows were measured at are known: anything else is not.
bool ClearsUnderRoof(const RoofReachRow& row, int width, int rise, int headroom, const JumpRule& rule);

}  // namespace velmar::levels
