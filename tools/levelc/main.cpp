// velmar-levelc: expands content/levels/levelNN.lvl into content/scenes/levelNN.json and prints the gap report.
//   velmar-levelc SOURCE.lvl OUTPUT.json
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "levelc/level_source.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmar-levelc SOURCE.lvl OUTPUT.json\n");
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
    std::ofstream out(argv[2]);
    out << expansion->sceneJson;
    if (!out) {
        std::fprintf(stderr, "velmar-levelc: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: level %d \"%s\", %zu gaps\n", argv[1], level->number, level->title.c_str(), expansion->gaps.size());
    for (const auto& g : expansion->gaps) {
        std::printf("  leg %s after column %d: width %d, rise %d%s\n", g.leg.c_str(), g.fromColumn, g.width, g.deltaHeight,
                    g.withinReach ? "" : "  BEYOND A PLAIN JUMP");
    }
    for (const auto& w : expansion->warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    return 0;
}
