// The level tool's pieces for the woodland levels: trunks behind the path, and the rope drawing of nets.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "levelc/level_source.hpp"

namespace velmar::levels {
namespace {

std::map<std::string, nlohmann::json> ById(const std::string& sceneJson) {
    std::map<std::string, nlohmann::json> byId;
    const nlohmann::json scene = nlohmann::json::parse(sceneJson);
    for (const auto& o : scene["objects"]) byId[o["id"].get<std::string>()] = o;
    return byId;
}

std::optional<Expansion> Expand(const std::string& text, std::string& error) {
    auto level = ParseLevel(text, "w.lvl", error);
    if (!level) return std::nullopt;
    return ExpandLevel(*level, error);
}

// A trunk grows from the ground under its cell up to the canopy, the plank or the beam over it (or from below
// the screen over a pit); it is drawn behind the path and nothing touches it.
TEST(LevelSourceWoods, TrunksStandFromTheGroundUpToWhatTheyHoldBehindThePath) {
    const char* text = R"(level 9 "T" world 2
stars 10 20
leg a
|   ###### ======  ---- |
|                       |
|                       |
|S   t      t      t   F|
|#######  ##############|
|#######  ##############|
objects
t trunk
)";
    std::string error;
    auto exp = Expand(text, error);
    ASSERT_TRUE(exp) << error;
    auto byId = ById(exp->sceneJson);
    struct Case {
        const char* id;
        float x, bottom, top;
    };
    // clang-format off
    const Case cases[] = {
        {"a.trunk.1", 4.5f, 2.0f, 5.0f},     // under the canopy: up to its bottom
        {"a.trunk.2", 11.5f, 2.0f, 5.75f},   // under a plank: up to the board, at the top of its cell
        {"a.trunk.3", 18.5f, 2.0f, 5.0f},    // under a beam: up to the beam, at the bottom of its cell
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(byId.count(c.id));
        const auto& t = byId[c.id];
        EXPECT_FLOAT_EQ(t["position"][0].get<float>(), c.x);
        const float y = t["position"][1].get<float>(), h = t["scale"][1].get<float>();
        EXPECT_NEAR(y - h * 0.5f, c.bottom, 1e-4f);
        EXPECT_NEAR(y + h * 0.5f, c.top, 1e-4f);
        EXPECT_GT(t["position"][2].get<float>(), 2.0f) << "behind the slabs' back faces";
        EXPECT_FALSE(t.contains("colliders")) << "scenery is never touched";
    }

    // Over a pit the trunk rises from below the screen.
    std::string pit = text;
    pit.replace(pit.find("|S   t      t"), 13, "|S      t   t");
    exp = Expand(pit, error);
    ASSERT_TRUE(exp) << error;
    byId = ById(exp->sceneJson);
    const auto& overPit = byId["a.trunk.1"];
    EXPECT_LT(overPit["position"][1].get<float>() - overPit["scale"][1].get<float>() * 0.5f, -10.0f);

    for (const auto& [line, message] :
         std::vector<std::pair<std::string, std::string>>{{"t trunk tall", "w.lvl:11: expected: KEY trunk"},
                                                          {"q trunk", "w.lvl:11: 'q' is not in the grid"}}) {
        std::string bad = text;
        bad.replace(bad.find("t trunk"), 7, line);
        EXPECT_FALSE(Expand(bad, error)) << line;
        EXPECT_EQ(error, message);
    }
}

// A net is drawn as one rope strip: its rows, then its columns, every piece along a row or a column (a piece
// across the net would read as a rope the hero could hang on), for nets of even and odd row counts.
TEST(LevelSourceWoods, ANetsRopeRunsOnlyAlongItsRowsAndColumns) {
    for (const int rows : {2, 3, 4, 5}) {
        SCOPED_TRACE(rows);
        std::string text = "level 9 \"N\" world 2\nstars 10 20\nleg a\n";
        for (int i = 0; i < rows; ++i) text += "|    NNNN   |\n";
        text += "|S         F|\n|###########|\n";
        std::string error;
        auto exp = Expand(text, error);
        ASSERT_TRUE(exp) << error;
        auto byId = ById(exp->sceneJson);
        const auto& points = byId["a.net.1"]["components"][1]["m_Positions"];
        ASSERT_GE(points.size(), 4u);
        int across = 0, along = 0;  // pieces across the net; rows drawn its whole width (4)
        for (size_t i = 1; i < points.size(); ++i) {
            const float dx = points[i][0].get<float>() - points[i - 1][0].get<float>();
            const float dy = points[i][1].get<float>() - points[i - 1][1].get<float>();
            if (std::fabs(dx) > 1e-4f && std::fabs(dy) > 1e-4f) ++across;
            if (std::fabs(dy) < 1e-4f && std::fabs(dx) > 4.0f - 1e-4f) ++along;
        }
        EXPECT_EQ(across, 0);
        EXPECT_EQ(along, rows * 2 + 1) << "every row line of the net (0.5 apart) is drawn";
    }
}

}  // namespace
}  // namespace velmar::levels

namespace velmar::levels {
namespace {

// A rock standing in a pool with water under it is the roof of a passage: the pool on both sides of it is
// one swim to the bank after it, not a jump up onto the rock and another down. The bank still limits it.
TEST(LevelSourceWoods, APoolUnderARockIsOneSwimToTheBankAfterIt) {
    const auto report = [](const std::string& bankTop) {
        // The far bank's rows above the water's surface (3), top row first.
        const std::string text = R"(level 11 "T" world 2
stars 10 20
leg a
|         ######      F  |
|         ######         |
)" + bankTop + R"(|S   ~~~~~######~~~~~####|
|####~~~~~~~~~~~~~~~~####|
|####~~~~~~~~~~~~~~~~####|
)";
        std::string error;
        auto exp = Expand(text, error);
        EXPECT_TRUE(exp) << error;
        return exp ? exp->gaps : std::vector<Gap>{};
    };
    const std::vector<Gap> low = report(
        "|         ######         |\n"
        "|         ######         |\n"
        "|         ######         |\n");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].fromColumn, 3);
    EXPECT_EQ(low[0].width, 16);
    EXPECT_EQ(low[0].deltaHeight, 1);
    EXPECT_EQ(low[0].bridgedBy, "water");
    EXPECT_TRUE(low[0].withinReach);
    // The bank after it three above the water: beyond what a swimmer climbs out onto.
    const std::vector<Gap> high = report(
        "|         ######     ####|\n"
        "|         ######     ####|\n"
        "|         ######     ####|\n");
    ASSERT_EQ(high.size(), 1u);
    EXPECT_EQ(high[0].width, 16);
    EXPECT_EQ(high[0].bridgedBy, "water");
    EXPECT_FALSE(high[0].withinReach);
}

// A tree a gem fells falls to the right and lies across as many columns as it is tall: a pit it lies across
// is crossed on the trunk; one it falls short of is still a jump.
TEST(LevelSourceWoods, APitAFelledTreeLiesAcrossIsCrossedOnTheTrunk) {
    const auto gaps = [](int treeHeight) {
        std::string text = "level 13 \"T\" world 2\nstars 10 20\nleg a\n";
        for (int y = 11; y >= 2; --y) {
            std::string row = "|                                  |";
            if (y < 2 + treeHeight) row[11] = row[12] = 't';
            text += row + "\n";
        }
        text += "|S *1      tt                  F   |\n";
        text += "|############          ############|\n";
        text += "|############          ############|\n";
        text += "objects\nt tree\n*1 collect Type3 tree t\n";
        std::string error;
        auto exp = Expand(text, error);
        EXPECT_TRUE(exp) << error;
        return exp ? exp->gaps : std::vector<Gap>{};
    };
    const std::vector<Gap> tall = gaps(10);  // 10 tall, its right side at column 11: lies over 12 to 21
    ASSERT_EQ(tall.size(), 1u);
    EXPECT_EQ(tall[0].width, 10);
    EXPECT_EQ(tall[0].bridgedBy, "tree");
    EXPECT_TRUE(tall[0].withinReach);
    const std::vector<Gap> shortTree = gaps(4);  // 4 tall: falls short of the far side
    ASSERT_EQ(shortTree.size(), 1u);
    EXPECT_EQ(shortTree[0].bridgedBy, "");
}

}  // namespace
}  // namespace velmar::levels
