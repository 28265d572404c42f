// The level tool's header lines that change the hero: `autorun` (an auto-runner level) and `hover` (the
// hovering hero).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "levelc/level_source.hpp"

namespace velmar::levels {
namespace {

using json = nlohmann::json;

std::string Source(const std::string& headerLines) {
    return "level 15 \"Runner\" world 2\nstars 50 65\n" + headerLines +
           "leg a\n|                |\n|  S          F  |\n|################|\n";
}

// The pointer refers into `scene` and is valid only while that lives. A temporary scene works when
// the result is used within the same full expression, as the callers below do.
const json* FindObject(const json& scene, const std::string& id) {
    for (const json& o : scene["objects"])
        if (o.value("id", "") == id) return &o;
    return nullptr;
}

// Returns null JSON after recording a failure. Looking up `objects` in it through FindObject then
// throws, so the calling test cannot pass by accident.
json Expand(const std::string& text) {
    std::string error;
    auto level = ParseLevel(text, "r.lvl", error);
    EXPECT_TRUE(level) << error;
    if (!level) return {};
    auto expansion = ExpandLevel(*level, error);
    EXPECT_TRUE(expansion) << error;
    return expansion ? json::parse(expansion->sceneJson) : json{};
}

// A bare `autorun` must give the direction (1, 0); otherwise both numbers come from the line.
TEST(LevelSourceHero, AnAutorunLineMakesTheHeroRunByHimself) {
    struct Case {
        const char* line;
        float x, y;
    };
    // clang-format off
    const Case cases[] = {{"autorun\n", 1, 0}, {"autorun -1 0\n", -1, 0}, {"autorun 1 0.5\n", 1, 0.5f}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const json scene = Expand(Source(c.line));
        const json* runner = FindObject(scene, "autorun");
        ASSERT_NE(runner, nullptr);
        const json& component = runner->at("components").at(0);
        EXPECT_EQ(component["type"], "AutoRunnerInputOverride");
        // The outer parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        EXPECT_EQ(component["m_PlayerInput"], (json{{"ref", "hero"}, {"component", "PlayerInput"}}));
        EXPECT_EQ(component["m_InputOverrideName"], "Move");
        // Exact comparison works because 1, -1, 0 and 0.5 have exact binary forms.
        EXPECT_EQ(component["m_Direction"], (json::array({c.x, c.y})));
        EXPECT_EQ(FindObject(scene, "hero")->at("template"), "hero");
    }
    EXPECT_EQ(FindObject(Expand(Source("")), "autorun"), nullptr) << "an ordinary level";
}

TEST(LevelSourceHero, AHoverLinePlacesTheHoveringHeroStandingOnTheStartCell) {
    const json scene = Expand(Source("hover\n"));
    const json* hero = FindObject(scene, "hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->at("template"), "hover_hero");
    // S is on the row above the ground (y = 1); the hovering hero is 3 units tall.
    EXPECT_FLOAT_EQ(hero->at("position")[1].get<float>(), 2.5f);
    // An ordinary hero is placed 1 above the ground's top, 1 + 1 = 2, while the hovering one needs
    // half of its 3 units, 1 + 1.5 = 2.5.
    EXPECT_FLOAT_EQ(FindObject(Expand(Source("")), "hero")->at("position")[1].get<float>(), 2.0f);
}

TEST(LevelSourceHero, BadHeroLinesNameTheFault) {
    struct Case {
        const char* lines;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"autorun 1\n", "r.lvl:3: expected: autorun [DX DY]"},
        {"autorun left right\n", "r.lvl:3: expected: autorun [DX DY]"},
        {"autorun 0 0\n", "r.lvl:3: an auto-runner needs a direction"},
        {"hover now\n", "r.lvl:3: expected: hover"},
        {"hover\nlock Dash\n", "r.lvl:1: a hover level has no abilities to lock and does not run by itself"},
        {"hover\nautorun\n", "r.lvl:1: a hover level has no abilities to lock and does not run by itself"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string error;
        EXPECT_FALSE(ParseLevel(Source(c.lines), "r.lvl", error));
        EXPECT_EQ(error, c.expected);
    }
}

}  // namespace
}  // namespace velmar::levels
