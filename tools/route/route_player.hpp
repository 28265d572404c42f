#pragma once
// Plays a route plan headless through the real game and records the input the hero's latch delivered: the
// track a test replays. On failure it says which cue the run was waiting on and where the hero was.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input_track.hpp"
#include "route/route_plan.hpp"

namespace velmar::route {

struct PlayOptions {
    double maxSeconds = 300.0;  // of play, before the run is given up
    bool trace = false;         // print the hero's state each step (to stdout)
};

struct RouteResult {
    bool finished = false;
    bool died = false;
    float levelTime = 0.0f;  // the stopwatch at the end
    int steps = 0;           // fixed steps played
    // Why the run failed: the cue waited on, where the hero was, what happened.
    std::string failure;
    // Steps in which each ability module (by name) moved the hero, over the run.
    std::map<std::string, int> moduleSteps;
    int cuesDone = 0;
    std::optional<InputTrack> track;  // what the latch delivered, up to the end of the run
};

// Plays the plan. Fails (with `failure`) if the scene does not load, a cue names a leg or button the level
// lacks, the hero dies, or the finish is not reached in time.
RouteResult PlayRoute(const RoutePlan& plan, const PlayOptions& options = {});

// Reads and parses a plan file; nothing, with `error` set, when it cannot.
std::optional<RoutePlan> ReadRoutePlan(const std::filesystem::path& file, std::string& error);

}  // namespace velmar::route
