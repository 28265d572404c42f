#pragma once
// Everything velmar-levelc generates from content/levels/: each level's scene, the menu and results scenes
// (with the levels' target times) and the level skeleton template. Tests regenerate it and compare.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "levelc/level_source.hpp"

namespace velmar::levels {

struct ContentBuild {
    std::vector<LevelSource> levels;                                   // in level order
    std::vector<Expansion> expansions;                                 // one per level
    std::vector<std::pair<std::filesystem::path, std::string>> files;  // path, text
};

// Reads CONTENT_DIR/levels/level*.lvl. On failure returns nothing with `error` naming the file.
std::optional<ContentBuild> BuildContent(const std::filesystem::path& contentDir, std::string& error);

}  // namespace velmar::levels
