// velmar-route: plays a route plan headless through the real game and writes the recorded route (the input
// the hero's latch delivered) as a track that the tests replay.
//   velmar-route PLAN.route [OUTPUT.track] [--trace] [--max-seconds S]
//       OUTPUT defaults to content/tracks/<plan name>.track
//   velmar-route --all CONTENT_DIR     every CONTENT_DIR/routes/*.route into CONTENT_DIR/tracks/
// It prints the level time, the modules the route used and, for a level, its target times against the
// route and the times the route suggests.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levelc/level_source.hpp"
#include "platform/input/input_track.hpp"
#include "route/route_player.hpp"
#include "route/star_targets.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace {

namespace fs = std::filesystem;
using velmar::route::RoutePlan;
using velmar::route::RouteResult;

// The level source's target times, or nothing when the plan is not for a level or the source does not read.
std::optional<velmar::levels::LevelSource> LevelOf(const fs::path& contentDir, int level) {
    if (level <= 0) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.lvl", level);
    std::ifstream in(contentDir / "levels" / name);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = velmar::levels::ParseLevel(text.str(), (contentDir / "levels" / name).string(), error);
    if (!parsed) std::fprintf(stderr, "no target times to compare with: %s\n", error.c_str());
    return parsed;
}

void PrintResult(const RoutePlan& plan, const RouteResult& r, const fs::path& contentDir) {
    std::printf("%s: finished in %.2f s of level time (%d steps)\n", plan.file.c_str(), r.levelTime, r.steps);
    std::vector<std::pair<std::string, int>> modules(r.moduleSteps.begin(), r.moduleSteps.end());
    std::sort(modules.begin(), modules.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string used;
    for (const auto& [name, steps] : modules) used += " " + name + " " + std::to_string(steps);
    std::printf("  modules (steps):%s\n", used.empty() ? " none" : used.c_str());
    const velmar::route::StarTargets suggested = velmar::route::SuggestStarTargets(r.levelTime);
    if (auto level = LevelOf(contentDir, plan.level)) {
        const float share = r.levelTime / level->time3Stars;
        std::printf("  stars %g / %g: the route is %.0f %% of the 3-star time%s\n", level->time3Stars,
                    level->time2Stars, share * 100.0f,
                    share <= velmar::route::kRouteShareOfThreeStars ? "" : "  ABOVE 95 %");
    }
    std::printf("  suggested: stars %g %g\n", suggested.threeStars, suggested.twoStars);
}

// Plays one plan and writes its track; false (with a message) when the run does not finish.
bool Record(const fs::path& planFile, const fs::path& trackFile, const velmar::route::PlayOptions& options,
            const fs::path& contentDir) {
    std::string error;
    std::optional<RoutePlan> plan = velmar::route::ReadRoutePlan(planFile, error);
    if (!plan) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const RouteResult r = velmar::route::PlayRoute(*plan, options);
    if (!r.failure.empty() || !r.track) {
        std::fprintf(stderr, "%s\n", r.failure.empty() ? "nothing was recorded" : r.failure.c_str());
        return false;
    }
    if (!velmar::WriteTrack(*r.track, trackFile)) return false;
    PrintResult(*plan, r, contentDir);
    std::printf("  track %s\n", trackFile.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    velmar::route::PlayOptions options;
    std::vector<std::string> positional;
    bool all = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--trace") {
            options.trace = true;
        } else if (args[i] == "--all") {
            all = true;
        } else if (args[i] == "--max-seconds" && i + 1 < args.size()) {
            options.maxSeconds = std::atof(args[++i].c_str());
        } else if (!args[i].empty() && args[i][0] == '-') {
            positional.clear();
            break;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty() || positional.size() > 2 || (all && positional.size() != 1) ||
        !(options.maxSeconds > 0)) {
        std::fprintf(stderr,
                     "usage: velmar-route PLAN.route [OUTPUT.track] [--trace] [--max-seconds S]\n"
                     "       velmar-route --all CONTENT_DIR\n");
        return 2;
    }
    if (all) {
        const fs::path content = positional[0];
        std::vector<fs::path> plans;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(content / "routes", ec))
            if (e.path().extension() == ".route") plans.push_back(e.path());
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", (content / "routes").string().c_str(), ec.message().c_str());
            return 1;
        }
        std::sort(plans.begin(), plans.end());
        int failed = 0;
        for (const fs::path& p : plans)
            if (!Record(p, content / "tracks" / (p.stem().string() + ".track"), options, content)) ++failed;
        std::printf("%zu routes, %d failed\n", plans.size(), failed);
        return failed == 0 ? 0 : 1;
    }
    const fs::path plan = positional[0];
    const fs::path content = VELMAR_CONTENT_DIR;
    const fs::path track = positional.size() == 2 ? fs::path(positional[1])
                                                  : content / "tracks" / (plan.stem().string() + ".track");
    return Record(plan, track, options, content) ? 0 : 1;
}
