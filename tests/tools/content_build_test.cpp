// The generated content is committed: regenerating it from the level sources must give the same text, and
// the menu and results scenes must carry the same target times as the sources.
#include "levelc/content_build.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace velmar::levels {
namespace {

// A file that cannot be opened gives an empty string, so the caller's comparison fails instead of
// throwing.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares the text exactly, so key order, spacing and number format count as well as the values.
// BuildContent only returns the texts, so the committed files stay untouched.
TEST(ContentBuild, CommittedFilesMatchARegeneration) {
    std::string error;
    const auto content = BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    // The menu, results and skeleton are built even when there is no level source, so the list has
    // at least three entries.
    ASSERT_GE(content->files.size(), 3u);
    for (const auto& [path, text] : content->files)
        EXPECT_EQ(ReadFile(path), text) << path << " is stale: run velmar-levelc --all content";
}

TEST(ContentBuild, MenuAndResultsAgreeWithTheSources) {
    std::string error;
    const auto content = BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    // Returns the levels of the first LevelSelection in the scene. Without one it returns a null
    // value of size 0, which the count of 24 then rejects.
    auto records = [](const std::string& scene) {
        const auto j =
            nlohmann::json::parse(ReadFile(std::filesystem::path(VELMAR_CONTENT_DIR) / "scenes" / scene));
        for (const auto& o : j["objects"])
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c["type"] == "LevelSelection") return c["levels"];
        return nlohmann::json();
    };
    const auto menu = records("menu.json");
    ASSERT_EQ(menu.size(), 24u);
    EXPECT_EQ(menu, records("results.json"));
    for (size_t k = 0; k < menu.size(); ++k) EXPECT_EQ(menu[k]["levelIndex"], static_cast<int>(k) + 1);
    for (const LevelSource& level : content->levels) {
        // Looked up by level number, which starts at 1, so the order of the sources does not
        // matter.
        const auto& r = menu[static_cast<size_t>(level.number - 1)];
        EXPECT_EQ(r["time3stars"].get<float>(), level.time3Stars) << level.file;
        EXPECT_EQ(r["time2stars"].get<float>(), level.time2Stars) << level.file;
    }
}

}  // namespace
}  // namespace velmar::levels
