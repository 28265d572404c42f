/*
 * Builds all generated content in memory: it parses and expands each level source, then makes the
 * menu, results and skeleton texts. Nothing is written here; the caller gets paths and texts, and
 * the first error ends the build.
 */
#include "levelc/content_build.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "levelc/menu_scenes.hpp"

namespace velmar::levels {

std::optional<ContentBuild> BuildContent(const std::filesystem::path& contentDir, std::string& error) {
    ContentBuild out;
    std::vector<std::filesystem::path> sources;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(contentDir / "levels", ec)) {
        if (entry.path().extension() == ".lvl") sources.push_back(entry.path());
    }
    if (ec) {
        error = (contentDir / "levels").string() + ": " + ec.message();
        return std::nullopt;
    }
    // Directory order is unspecified; sorting keeps the lists the same on each run.
    std::sort(sources.begin(), sources.end());
    for (const auto& path : sources) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // This catches a file that could not be opened. An empty one passes and is refused by
        // ParseLevel for its missing level line.
        if (!in) {
            error = path.string() + ": cannot read";
            return std::nullopt;
        }
        auto level = ParseLevel(text.str(), path.string(), error);
        if (!level) return std::nullopt;
        auto expansion = ExpandLevel(*level, error);
        if (!expansion) return std::nullopt;
        char name[32];
        // The scene is named after the number in the source, not after the source's file name.
        std::snprintf(name, sizeof name, "level%02d.json", level->number);
        out.files.emplace_back(contentDir / "scenes" / name, expansion->sceneJson);
        out.levels.push_back(std::move(*level));
        out.expansions.push_back(std::move(*expansion));
    }
    // The menus need the times of all levels, so they come after the loop.
    const std::vector<Targets> targets = LevelTargets(out.levels);
    out.files.emplace_back(contentDir / "scenes" / "menu.json", MenuSceneJson(targets));
    out.files.emplace_back(contentDir / "scenes" / "results.json", ResultsSceneJson(targets));
    out.files.emplace_back(contentDir / "templates" / "level_skeleton.json", LevelSkeletonJson());
    return out;
}

}  // namespace velmar::levels
