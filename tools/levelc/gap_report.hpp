#pragma once
// The gap report's judgement: what gets the hero over each gap and step of a level's walkable surface
// with the abilities he has there. The scene validator reads it:
// every gap and step within the world's sizing of a move unlocked at that point, and every move a shrine
// teaches needed somewhere the older moves cannot go even at their bounds.
#include <string>
#include <vector>

#include "levelc/level_source.hpp"

namespace velmar::levels {

// Whether the validator holds a world's steps to the sizing rule. The report reads the top of the ground
// per column, so a way under an overhang (a chimney's hanging wall, a floor under planks) shows as steps onto
// the roof; world 3's temples run under open sky, where the top is the way.
bool StepsChecked(int world);

// Whether the grid search's question of a finish within the sizing rule (levelc/level_reach.hpp) answers for
// a world: its sized profile knows plain jumps, ledges and wall jumps, so world 3's double jumps, dashes and
// jetpack are judged here instead, gap by gap and step by step.
bool GridReachSized(int world);

// A lock line and what the level's triggers unlock and lock again, in the order of the way (planes in the
// expansion's order, then columns).
struct AbilityChange {
    int plane = 0;
    int column = 0;
    std::string name;
    bool lock = false;
};
struct AbilityPlan {
    std::vector<std::string> locked;  // the lock line
    std::vector<AbilityChange> changes;
    bool IsUnlocked(const std::string& name, int plane, int column) const;
    // Unlocked somewhere in the level by a trigger: what the level teaches.
    std::vector<std::string> Taught() const;
};

// Fills in what gets the hero over each gap and step that nothing else bridges (`needs`, `withinReach`) and
// which of them only a taught move clears (`gate`); `planeNames` are the legs and back planes in the order
// of the way, as the plan's plane indices count them. Returns, per taught move, whether a gap can need it
// and how many do.
std::vector<TeachingCheck> JudgeReach(const LevelSource& level, const AbilityPlan& abilities,
                                      const std::vector<std::string>& planeNames, std::vector<Gap>& gaps,
                                      std::vector<Gap>& steps);

}  // namespace velmar::levels
