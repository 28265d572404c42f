#pragma once
// The game's build list: one reading of which scene file stands at which build index, shared by the app,
// the tools and the tests that load the real levels.
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace velmar {

// Index 0 menu, 1 results, 2..25 levels 1..24, each `<scenesDir>/<name>.json`.
std::vector<BuildEntry> GameBuildList(const std::string& scenesDir);

}  // namespace velmar
