#pragma once
// Where the hero can get in a level, worked out on its grid: a search over the places he can stand, joined
// by walking, falling, jumps (arcs stepped with the walk's rules), ledge climbs, wall-jump climbs up faces
// that no overhang caps, crawling, dropping through planks, swimming and climbing, corners and rides. The
// validator asks two questions with it:
//   - can the finish be reached with jumps no longer than the world's sizing rule allows (0.65 / 0.75 / 0.85
//     of a running jump's reach) and the abilities the level gives? Then no required jump is beyond the rule;
//   - can the finish be reached without what a shrine unlocks, with everything else at the reach table's
//     bounds (a double jump re-pressed in one step rising 31.6, a jetpack 26.3, ledges 2.05 above that, walls
//     climbed by wall jumps)? Then the level's new move can be skipped.
// It is a model, not the game: moves are tried at a handful of speeds and jump lengths, a face is climbed
// whole or not at all, and a ride joins its two ends. The recorded routes replayed in the tests are the
// proof that a level can be played; this is the proof that it cannot be cheated or that it asks for no more
// than the rule allows.
#include <set>
#include <string>
#include <vector>

#include "levelc/level_source.hpp"

namespace velmar::levels {

struct ReachProfile {
    float runSpeed = 18.8f;   // units per second across the ground and in the air
    float jumpSpeed = 32.0f;  // take-off
    float gravity = 50.0f;
    float cutSpeed = 30.0f;  // a released jump is cut once its rise is at most this
    float extraRise =
        0.0f;  // the highest a bound ability lifts a jump above a plain one (double jump, jetpack)
    float ledgeReach = 0.0f;  // how far above the feet a ledge's top is caught; 0: no ledge moves
    bool wallClimb = false;   // faces climbed by wall jumps (no overhang over them)
    bool crouch = false;      // passages 1 high crawled
    bool dropDown = false;    // planks dropped through
    bool ladders = false, nets = false, swim = false;
    bool ziplines = false;  // ropes ridden
    // Moving and rocking platforms stood on anywhere along their travel (the sized question); off, a mover
    // only joins the ground beside its drawn cells.
    bool platformsAlongTravel = true;
};

// The abilities the level lets the hero use at some point: every name its lock line does not lock, or that a
// shrine unlocks. Names are module names ("LedgeHang", "WallJump" ...).
std::set<std::string> AvailableAbilities(const LevelSource& level);
// Every name a shrine of the level unlocks, shrine by shrine.
std::vector<std::set<std::string>> ShrineAbilities(const LevelSource& level);

// The profile of a set of abilities: sized (jumps shortened to the world's rule, ledges up to 12.5, nothing
// of a bound) or at the reach table's bounds.
ReachProfile SizedProfile(int world, const std::set<std::string>& abilities);
ReachProfile BoundProfile(const std::set<std::string>& abilities);

// Whether a gap of `width` columns, landing `deltaHeight` rows higher, is within the world's sizing rule for
// the abilities the level gives: the share of the reach table's distance at that rise, for the farthest
// reaching row among them; rises beyond a plain step need a ledge climb (to 12.5), a double jump or jetpack
// (to their height plus a ledge) or wall jumps.
bool GapWithinRule(const LevelSource& level, int width, int deltaHeight);

struct ReachResult {
    bool finishReached = false;
    // The place furthest along the level that was reached ("leg b column 40, row 12"), for messages.
    std::string furthest;
    // When the finish was reached, the places along the way where the hero left the ground or changed
    // height ("a:40,4 a:52,13 ..."), so a skip can be found in the grid.
    std::string way;
};

ReachResult FindRoute(const LevelSource& level, const ReachProfile& profile);

// The validator's two questions for a level (see the top of this file).
struct ReachReport {
    ReachResult withinRule;  // the finish with the sized profile of every ability the level gives
    struct Skip {
        std::string abilities;  // a shrine's names, joined by spaces
        ReachResult without;    // the finish with everything else at its bounds; reached means skippable
    };
    std::vector<Skip> shrines;
};
ReachReport CheckReach(const LevelSource& level);

}  // namespace velmar::levels
