#pragma once
// The level bot's runner: holding right, it looks ahead for walls, gaps and hazards and plans the shortest
// jump whose arc (the walk's rules) clears them. velmar-levelbot plays whole levels with it; route plans
// hand it the plain stretches (`bot`).
#include "platform/engine.hpp"

namespace velmar {

class CharacterControllerBase;

struct RunnerPolicy {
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

// For a grounded hero running right with no jump under way: the steps to hold a jump that starts now, or 0
// to run on.
int DecideRunnerJump(Engine& engine, CharacterControllerBase& hero, const RunnerPolicy& policy);

}  // namespace velmar
