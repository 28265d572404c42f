// velmar-levelc: expands content/levels/levelNN.lvl into content/scenes/levelNN.json and prints the gap
// report.
//   velmar-levelc SOURCE.lvl OUTPUT.json
//   velmar-levelc --all CONTENT_DIR     every level source, plus the menu, results and level skeleton
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "levelc/content_build.hpp"
#include "levelc/gap_report.hpp"
#include "levelc/level_reach.hpp"
#include "levelc/level_source.hpp"

namespace {

// Prints the expansion's findings to stdout and its warnings to stderr, then runs CheckReach on
// the same level for the finish and shrine lines. It returns nothing, so a gap beyond reach or an
// unreached finish does not change the exit code.
void PrintReport(const velmar::levels::LevelSource& level, const velmar::levels::Expansion& expansion) {
    const std::string what =
        level.course.empty() ? "level " + std::to_string(level.number) : "course " + level.course;
    std::printf("%s: %s \"%s\", %zu gaps\n", level.file.c_str(), what.c_str(), level.title.c_str(),
                expansion.gaps.size());
    // Gaps and steps share this printer, and a width of 0 marks a step. A gap 5 wide with its
    // landing 2 higher, crossed on a rope, reads "gap 5, rise 2, by the rope"; a step of 3 reads
    // "step up 3".
    auto line = [](const velmar::levels::Gap& g) {
        // bridgedBy wins over needs: when both are set, the bridge alone is printed.
        std::string how =
            g.bridgedBy.empty() ? (g.needs.empty() ? "" : ", " + g.needs) : ", by the " + g.bridgedBy;
        if (g.gate) how += " (a gate: nothing older gets over)";
        const std::string size = g.width > 0 ? "gap " + std::to_string(g.width) + ", rise" : "step up";
        std::printf("  leg %s after column %d: %s %d%s%s\n", g.leg.c_str(), g.fromColumn, size.c_str(),
                    g.deltaHeight, how.c_str(), g.withinReach ? "" : "  BEYOND REACH");
    };
    for (const auto& g : expansion.gaps) line(g);
    for (const auto& s : expansion.steps) line(s);
    for (const auto& t : expansion.teaching) {
        std::printf("  teaches %s: %d gate%s%s\n", t.move.c_str(), t.gates, t.gates == 1 ? "" : "s",
                    t.gateable ? "" : " (no gap can need it: the older moves reach as far at their bounds)");
    }
    for (const auto& w : expansion.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    // Courses stop here, before the reach search, so the finish and shrine lines appear for
    // numbered levels only.
    if (!level.course.empty()) return;
    const velmar::levels::ReachReport reach = velmar::levels::CheckReach(level);
    // Where the grid search does not apply the world's sizing, its verdict on the finish is
    // withheld. The shrine checks below are printed either way.
    if (!velmar::levels::GridReachSized(level.world)) {
        std::printf(
            "  the gaps and steps above size the way (the grid search's sized jumps are plain ones)\n");
    } else {
        std::printf("  the finish %s within the world's sizing rule%s%s\n",
                    reach.withinRule.finishReached ? "is reached" : "IS NOT REACHED",
                    reach.withinRule.finishReached ? "" : "; furthest: ",
                    reach.withinRule.finishReached ? "" : reach.withinRule.furthest.c_str());
    }
    for (const auto& skip : reach.shrines) {
        std::printf(
            "  without %s the finish %s\n", skip.abilities.c_str(),
            skip.without.finishReached ? "IS REACHED: the shrine's move can be skipped" : "is out of reach");
        if (skip.without.finishReached) std::printf("    by way of %s\n", skip.without.way.c_str());
    }
}

// A failed open leaves the stream in a failed state in which the insertion does nothing, so the
// one check after it covers the open too. An existing file is replaced, and the directory must
// already exist.
bool Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) {
        std::fprintf(stderr, "velmar-levelc: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

// Exits with 0 on success, 1 when reading, parsing, expanding or writing fails, and 2 for a wrong
// argument count. The --all form is tested first because it has the same argument count as SOURCE
// OUTPUT and would otherwise be taken for a source path.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--all") {
        std::string error;
        const auto content = velmar::levels::BuildContent(argv[2], error);
        if (!content) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // Writing stops at the first failure, and the files written before it stay on disk.
        for (const auto& [path, text] : content->files)
            if (!Write(path, text)) return 1;
        // levels and expansions are parallel lists: index i must mean the same level in both.
        for (size_t i = 0; i < content->levels.size(); ++i)
            PrintReport(content->levels[i], content->expansions[i]);
        std::printf("wrote %zu files\n", content->files.size());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: velmar-levelc SOURCE.lvl OUTPUT.json | velmar-levelc --all CONTENT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "velmar-levelc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto level = velmar::levels::ParseLevel(text.str(), argv[1], error);
    if (!level) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto expansion = velmar::levels::ExpandLevel(*level, error);
    if (!expansion) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!Write(argv[2], expansion->sceneJson)) return 1;
    PrintReport(*level, *expansion);
    return 0;
}
