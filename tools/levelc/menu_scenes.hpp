#pragma once
// The scenes around the levels, generated so that they agree with the level sources: the main menu
// (scene 0, level grid of three worlds), the results scene (scene 1) and the level skeleton template that
// every level places (HUD, stopwatch, transition screen with tips, continue panel, spawners, ability lock).
// Both menu and results carry the 24 levels' target times taken from the sources.
#include <string>
#include <vector>

#include "levelc/level_source.hpp"

namespace velmar::levels {

struct Targets {
    int level = 0;
    float time3Stars = 0;
    float time2Stars = 0;
    std::string title;
};

// The planned targets of all 24 levels, replaced by each given source's own `stars` line and title.
std::vector<Targets> LevelTargets(const std::vector<LevelSource>& sources);

// The eight loading tips, in picture-slot order.
const std::vector<std::string>& LoadingTips();
// The first level at which each loading tip (same order) is shown: the level that teaches its move.
const std::vector<int>& LoadingTipLevels();

std::string MenuSceneJson(const std::vector<Targets>& targets);
std::string ResultsSceneJson(const std::vector<Targets>& targets);
// The skeleton of a level with these locked abilities.
std::string LevelSkeletonJson();

}  // namespace velmar::levels
