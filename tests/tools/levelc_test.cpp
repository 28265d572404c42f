#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "levelc/level_source.hpp"

namespace velmar::levels {
namespace {

// Leg a is 22 columns wide with ground in columns 0-5, 8-18 and 21, which leaves pits at 6-7 and
// 19-20. Leg b's corner at column 20 therefore sits over the second pit.
const char* kSmall = R"(level 2 "Test" world 1
stars 50 65
leg a
|                      |
|  S    C   ^    F     |
|######  ###########  #|
|######  ###########  #|
leg b from a at 20 turn +90 time 0.6
|   x   |
|#######|
)";

TEST(LevelSource, ParsesAndExpandsWithStableIds) {
    std::string error;
    auto level = ParseLevel(kSmall, "t.lvl", error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->number, 2);
    EXPECT_EQ(level->title, "Test");
    ASSERT_EQ(level->legs.size(), 2u);
    EXPECT_EQ(level->legs[1].cornerColumn, 20);
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    const auto scene = nlohmann::json::parse(exp->sceneJson);
    std::map<std::string, nlohmann::json> byId;
    for (const auto& o : scene["objects"]) byId[o["id"].get<std::string>()] = o;
    // Two solid blocks of 6 and 11 columns, 2 rows each, merged vertically, then one column of 2.
    ASSERT_TRUE(byId.count("a.solid.1"));
    EXPECT_EQ(byId["a.solid.1"]["scale"], nlohmann::json::parse("[6.0, 2.0, 4.0]"));
    EXPECT_EQ(byId["a.solid.1"]["position"], nlohmann::json::parse("[3.0, 1.0, 0.0]"));
    EXPECT_EQ(byId["a.solid.2"]["scale"][0], 11.0);
    EXPECT_TRUE(byId.count("a.needle.1"));
    EXPECT_TRUE(byId.count("a.cp.1"));
    EXPECT_TRUE(byId.count("finish"));
    EXPECT_TRUE(byId.count("b.corner"));
    EXPECT_EQ(byId["b.turn"]["tag"], "wtp");
    EXPECT_TRUE(byId.count("b.cutter.1"));
    EXPECT_EQ(byId["hero"]["position"], nlohmann::json::parse("[2.5, 3.0, 0.0]"));
    // Gaps: 2 wide after column 5, 2 wide after column 18, both within a plain jump.
    ASSERT_EQ(exp->gaps.size(), 2u);
    EXPECT_EQ(exp->gaps[0].fromColumn, 5);
    EXPECT_EQ(exp->gaps[0].width, 2);
    EXPECT_TRUE(exp->gaps[0].withinReach);
    // The same source expands to the same text.
    auto again = ExpandLevel(*level, error);
    EXPECT_EQ(again->sceneJson, exp->sceneJson);
    EXPECT_FALSE(byId["hero"].contains("overrides"));
    // A test course may show the running module's name over the hero.
    auto labelled = ParseLevel(std::string(kSmall) + "label modules\n", "t.lvl", error);
    ASSERT_TRUE(labelled) << error;
    const auto course = nlohmann::json::parse(ExpandLevel(*labelled, error)->sceneJson);
    for (const auto& o : course["objects"]) {
        if (o["id"] != "hero") continue;
        EXPECT_EQ(o["overrides"],
                  nlohmann::json::parse(R"([{"type": "MovementStateText", "enabled": true}])"));
    }
}

// Earth fills the space under the bottom row, never under a pit, and takes no part in play.
TEST(LevelSource, EarthUnderTheBottomRowOnly) {
    std::string error;
    auto level = ParseLevel(kSmall, "t.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    const auto scene = nlohmann::json::parse(exp->sceneJson);
    std::vector<std::pair<float, float>> spans;  // x ranges of leg a's earth
    for (const auto& o : scene["objects"]) {
        if (o.value("name", "") != "Earth") continue;
        EXPECT_FALSE(o.contains("colliders")) << o["id"];
        const float top = o["position"][1].get<float>() + o["scale"][1].get<float>() * 0.5f;
        EXPECT_FLOAT_EQ(top, 0.0f) << o["id"];
        if (o.value("parent", "") == "leg.a") {
            const float x = o["position"][0], w = o["scale"][0];
            spans.push_back({x - w * 0.5f, x + w * 0.5f});
        }
    }
    // Under the three ground runs of leg a (0-6, 8-19, 21-22) and nowhere in the two pits.
    ASSERT_GE(spans.size(), 3u);
    for (const float pit : {6.5f, 7.5f, 19.5f}) {
        for (const auto& [x0, x1] : spans)
            EXPECT_FALSE(pit > x0 && pit < x1) << "earth over the pit at " << pit;
    }
    for (const float ground : {3.0f, 12.0f, 21.5f}) {
        bool under = false;
        for (const auto& [x0, x1] : spans) under = under || (ground > x0 && ground < x1);
        EXPECT_TRUE(under) << "no earth under the ground at " << ground;
    }
}

// Parses and expands a source, and indexes its objects by id.
std::map<std::string, nlohmann::json> Expand(const std::string& text) {
    std::string error;
    auto level = ParseLevel(text, "t.lvl", error);
    EXPECT_TRUE(level) << error;
    if (!level) return {};
    auto exp = ExpandLevel(*level, error);
    EXPECT_TRUE(exp) << error;
    if (!exp) return {};
    std::map<std::string, nlohmann::json> byId;
    const auto scene = nlohmann::json::parse(exp->sceneJson);
    for (const auto& o : scene["objects"]) byId[o["id"].get<std::string>()] = o;
    return byId;
}

// Stacked rows of ground: grass shows down the sides of a top only where the sky is above it.
TEST(LevelSource, GrassOnlyWhereATopIsOpenToTheSky) {
    auto byId = Expand(R"(level 1 "Steps" world 1
stars 10 20
leg a
|S       F   |
|     #######|
|############|
)");
    // The lower row (12 wide) is covered by the upper row over columns 5-11: two renderers, the covered part
    // without a lip; the upper row is open all along: one renderer with the surface's lip.
    const auto& lower = byId["a.solid.1"];
    ASSERT_EQ(lower["scale"][0], 12.0);
    const auto& parts = lower["components"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_FALSE(parts[0].contains("m_Lip")) << "columns 0-4 are open";
    EXPECT_NEAR(parts[0]["m_Size"][0].get<double>(), 5.0 / 12.0, 1e-6);
    EXPECT_EQ(parts[1]["m_Lip"], 0.0) << "columns 5-11 are under the upper row";
    EXPECT_NEAR(parts[1]["m_Offset"][0].get<double>(), (8.5 - 6.0) / 12.0, 1e-6);
    const auto& upper = byId["a.solid.2"]["components"];
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_FALSE(upper[0].contains("m_Lip"));
    EXPECT_FALSE(upper[0].contains("m_Size"));
}

// The finish catches any height, the ground runs on past the last column to a wall, the level opens on ground
// before the first column, and hazards are drawn as what they are.
TEST(LevelSource, FinishRunOutLeadInAndHazardShapes) {
    auto byId = Expand(R"(level 1 "Ends" world 1
stars 10 20
leg a
|          x      |
|S   ^   x     F  |
|#################|
)");
    const auto& finish = byId["finish"];
    EXPECT_GE(finish["scale"][1].get<float>(), 40.0f);
    EXPECT_FLOAT_EQ(finish["position"][1].get<float>() - finish["scale"][1].get<float>() * 0.5f, 1.0f)
        << "the column starts at the ground of its line";
    EXPECT_TRUE(byId.count("finish.flag") && byId.count("finish.pole"));
    // Run-out: level with the last column, from the grid's end, longer than a 2 s run at full speed.
    const auto& runOut = byId["a.runout.1"];
    EXPECT_FLOAT_EQ(runOut["position"][0].get<float>() - runOut["scale"][0].get<float>() * 0.5f, 17.0f);
    EXPECT_GE(runOut["scale"][0].get<float>(), 38.0f);
    EXPECT_FLOAT_EQ(runOut["position"][1].get<float>() + runOut["scale"][1].get<float>() * 0.5f, 1.0f);
    EXPECT_TRUE(runOut.contains("colliders"));
    EXPECT_TRUE(byId.count("a.runout.2")) << "a wall closes the run-out";
    const auto& leadIn = byId["a.leadin.1"];
    EXPECT_FLOAT_EQ(leadIn["position"][0].get<float>() + leadIn["scale"][0].get<float>() * 0.5f, 0.0f);
    EXPECT_TRUE(leadIn.contains("colliders"));
    // Hazards: spikes for a Needle, a spinning blade for a Cutter; the one above the ground gets an arm down
    // to it, the one on the ground none.
    EXPECT_EQ(byId["a.needle.1"]["components"][1]["m_Shape"], "Spikes");
    EXPECT_EQ(byId["a.cutter.1.blade"]["components"][0]["m_Shape"], "Blade");
    EXPECT_EQ(byId["a.cutter.1.blade"]["components"][1]["type"], "SpinVisual");
    EXPECT_TRUE(byId.count("a.cutter.1.arm")) << "the cutter in the upper row hangs above the ground";
    EXPECT_FALSE(byId.count("a.cutter.2.arm")) << "the cutter in the lower row stands on it";
}

// A pit shows a dark wall at the back, down from its lower rim; it takes no part in play.
TEST(LevelSource, PitsReadAsDrops) {
    auto byId = Expand(kSmall);
    const auto& pit = byId["a.chasm.1"];
    ASSERT_FALSE(pit.is_null());
    EXPECT_FALSE(pit.contains("colliders"));
    EXPECT_FLOAT_EQ(pit["position"][0].get<float>(), 7.0f) << "the pit of columns 6 and 7";
    EXPECT_FLOAT_EQ(pit["scale"][0].get<float>(), 2.0f);
    EXPECT_FLOAT_EQ(pit["position"][1].get<float>() + pit["scale"][1].get<float>() * 0.5f, 2.0f)
        << "up to the rims' height";
    EXPECT_GT(pit["position"][2].get<float>(), 1.0f) << "behind the play plane";
    EXPECT_TRUE(byId.count("a.chasm.2")) << "the pit of columns 19 and 20";
}

TEST(LevelSource, ReportsGapsBeyondReach) {
    std::string error;
    auto level = ParseLevel(
        "level 1 \"W\" world 1\nstars 10 20\nlock Sprint Dash DoubleJump Jetpack\nleg a\n"
        "|S                 F|\n|##                ##|\n",
        "w.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    ASSERT_EQ(exp->gaps.size(), 1u);
    EXPECT_EQ(exp->gaps[0].width, 16);
    EXPECT_TRUE(exp->gaps[0].withinReach);  // 16 is the world-1 limit for a plain jump
    level->legs[0].rows[1] = "##                 #";
    exp = ExpandLevel(*level, error);
    EXPECT_FALSE(exp->gaps[0].withinReach);
    EXPECT_FALSE(exp->warnings.empty());
}

TEST(LevelSource, BadSourcesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"stars 1 2\n", "x.lvl:1: missing the \"level\" line"},
        {"level 30 \"X\" world 1\n", "x.lvl:1: level number must be 1..24"},
        {"level 1 \"X\" world 1\nstars 60 50\n", "x.lvl:2: the 3-star time must be positive"},
        {"level 1 \"X\" world 1\nstars 5 6\n|##|\n", "x.lvl:3: a grid row outside a leg"},
        {"level 1 \"X\" world 1\nstars 5 6\nleg a\n|S F|\nleg b from q at 1 turn 90\n|#|\n",
         "x.lvl:5: leg \"b\" starts from unknown leg \"q\""},
        {"level 1 \"X\" world 1\nstars 5 6\nleg a\n|S F|\nwobble\n", "x.lvl:5: unknown line \"wobble\""},
        // Names end up in the JSON scene, which holds only UTF-8: the writer used to throw on them.
        {"level 1 \"X\" world 1\nstars 5 6\nlock Dash\xff\n",
         "x.lvl:3: byte 0xFF at column 10 is not UTF-8 text"},
        {"level 1 \"X\xc3\" world 1\n", "x.lvl:1: byte 0xC3 at column 11 is not UTF-8 text"},
        {"level 4294967297 \"X\" world 1\n", "x.lvl:1: expected: level N"},
        {"level 1 \"X\" world 1\nstars 5 6\nleg a\nmore\n|S F|\n", "x.lvl:4: \"more\" continues rows"},
        {"level 1 \"X\" world 1\nstars 5 6\nleg a\n|S F|\nmore\nmore\n|#|\n",
         "x.lvl:6: a \"more\" block without rows"},
        {"level 1 \"X\" world 1\nstars 5 6\nleg a\n|S F|\nmore\n",
         "x.lvl:3: leg \"a\" ends with a \"more\" block"},
        {"level 1 \"X\" world 1\nlabel states\n", "x.lvl:2: expected: label modules"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseLevel(c.text, "x.lvl", error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::string error;
    auto noFinish = ParseLevel("level 1 \"X\" world 1\nstars 5 6\nleg a\n|S  |\n|###|\n", "x.lvl", error);
    ASSERT_TRUE(noFinish);
    EXPECT_FALSE(ExpandLevel(*noFinish, error));
    EXPECT_NE(error.find("no finish"), std::string::npos);
}

// A leg drawn in blocks is one grid: each `more` block continues the rows to its right, bottom rows aligned.
TEST(LevelSource, MoreBlocksContinueTheLegToTheRightOnItsBottomRow) {
    const char* text = R"(level 1 "M" world 1
stars 10 20
leg a
|     |
|S    |
|#####|
more
# the second block is shorter and narrower; its rows need not be filled out
|  F|
|####|
leg b from a at 8 turn 90
|#|
)";
    std::string error;
    auto level = ParseLevel(text, "m.lvl", error);
    ASSERT_TRUE(level) << error;
    const std::vector<std::string> rows = {"         ", "S      F ", "#########"};
    EXPECT_EQ(level->legs[0].rows, rows);
    EXPECT_EQ(level->legs[0].blockColumns, (std::vector<int>{0, 5}));
    EXPECT_EQ(level->legs[1].blockColumns, (std::vector<int>{0}));
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    EXPECT_TRUE(exp->gaps.empty());
}

// A shrine unlocks what the lock line locked once the hero reaches its column at any height; its lamp lights
// first, since the unlock switches the trigger off. A sign is text behind the path.
TEST(LevelSource, ShrinesUnlockLockedAbilitiesAndSignsShowText) {
    const char* text = R"(level 4 "L" world 1
stars 10 20
lock LedgeHang EdgeClimb Dash
leg a
|   t        |
|S     u    F|
|############|
objects
u shrine LedgeHang EdgeClimb say "Push toward a ledge"
t sign "Hello"
)";
    std::string error;
    auto level = ParseLevel(text, "s.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    const auto scene = nlohmann::json::parse(exp->sceneJson);
    std::map<std::string, nlohmann::json> byId;
    for (const auto& o : scene["objects"]) byId[o["id"].get<std::string>()] = o;
    ASSERT_TRUE(byId.count("a.shrine.1"));
    const auto& shrine = byId["a.shrine.1"];
    EXPECT_EQ(shrine["position"][0], 6.5);
    EXPECT_GE(shrine["scale"][1].get<float>(), 40.0f) << "a jump must not pass over the shrine";
    ASSERT_EQ(shrine["components"].size(), 2u);
    EXPECT_EQ(shrine["components"][0]["type"], "CheckpointLamp");
    const auto& unlock = shrine["components"][1];
    EXPECT_EQ(unlock["type"], "AbilityUnlockTrigger");
    EXPECT_EQ(unlock["m_DisableAfterTriggering"], true);
    EXPECT_EQ(unlock["m_List"]["m_List"],
              nlohmann::json::parse(R"([{"m_AbilityName": "LedgeHang", "m_Lock": false},
                                        {"m_AbilityName": "EdgeClimb", "m_Lock": false}])"));
    EXPECT_EQ(byId["a.shrine.1.text"]["components"][0]["m_Text"], "Push toward a ledge");
    EXPECT_EQ(byId["a.sign.1"]["components"][0]["m_Text"], "Hello");

    for (const auto& [line, message] : std::vector<std::pair<std::string, std::string>>{
             {"u shrine Jetpack", "s.lvl:9: the shrine unlocks Jetpack, which the lock line does not lock"},
             {"u shrine", "s.lvl:9: a shrine unlocks at least one ability: KEY shrine NAME..."},
             {"u shrine Dash say", "s.lvl:9: expected: KEY shrine NAME... [say \"TEXT\"]"},
             {"q shrine Dash", "s.lvl:9: a shrine 'q' must mark exactly one cell of the grid, found 0"}}) {
        std::string bad = text;
        bad.replace(bad.find("u shrine"), bad.find('\n', bad.find("u shrine")) - bad.find("u shrine"), line);
        auto parsed = ParseLevel(bad, "s.lvl", error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_FALSE(ExpandLevel(*parsed, error)) << line;
        EXPECT_EQ(error, message);
    }
}

// A roof over a passage 1 or 2 high is drawn only behind the play plane, so the hero under it stays in view;
// its collider keeps the whole slab, and dark earth backs the passage. Other ground is drawn whole.
TEST(LevelSource, RoofsOverLowPassagesAreDrawnBehindTheHero) {
    const char* text = R"(level 5 "T" world 1
stars 10 20
leg a
|          ####              |
|   ###### ####              |
|S                 ##      F |
|############################|
)";
    std::string error;
    auto level = ParseLevel(text, "t.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    const auto scene = nlohmann::json::parse(exp->sceneJson);
    int cut = 0, whole = 0, backs = 0;
    for (const auto& o : scene["objects"]) {
        if (o.value("name", "") == "BurrowBack") {
            ++backs;
            EXPECT_FALSE(o.contains("colliders"));
            EXPECT_GT(o["position"][2].get<float>(), 1.0f);
            continue;
        }
        if (o.value("name", "") != "Ground" || o.value("parent", "") != "leg.a") continue;
        EXPECT_EQ(o["scale"][2], 4.0) << o["id"] << ": the collider keeps the slab's depth";
        const float y0 = o["position"][1].get<float>() - o["scale"][1].get<float>() * 0.5f;
        for (const auto& c : o["components"]) {
            if (c["type"] != "MeshRenderer") continue;
            const bool cutAway = c.contains("m_Size") && c["m_Size"][2].get<float>() < 1.0f;
            // The two roofs over tunnels 1 high have their undersides on row 2.
            if (y0 == 2.0f) {
                ASSERT_TRUE(cutAway) << o["id"];
                const float front =
                    (c["m_Offset"][2].get<float>() - c["m_Size"][2].get<float>() * 0.5f) * 4.0f;
                EXPECT_GE(front, 0.25f)
                    << o["id"] << ": the front face must be behind the hero (radius 0.25)";
                ++cut;
            } else {
                EXPECT_FALSE(cutAway) << o["id"];
                ++whole;
            }
        }
    }
    EXPECT_EQ(cut, 2);
    EXPECT_GE(whole, 2);
    EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace velmar::levels
