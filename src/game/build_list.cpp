/*
 * Builds the list in index order, so the order of the pushes matters: level 3 becomes "level03"
 * and lands at index 4, after the two screens.
 */
#include "game/build_list.hpp"

#include <cstdio>

#include "game/progress.hpp"

namespace velmar {

std::vector<BuildEntry> GameBuildList(const std::string& scenesDir) {
    std::vector<BuildEntry> list;
    list.push_back({"menu", scenesDir + "/menu.json"});
    list.push_back({"results", scenesDir + "/results.json"});
    for (int i = 1; i <= kLevelCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "level%02d", i);
        list.push_back({name, scenesDir + "/" + name + ".json"});
    }
    return list;
}

}  // namespace velmar
