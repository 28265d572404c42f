// The level tool's reach search on small grids: what each move lets the hero reach, what an overhang, a roof
// or a hazard stops, and the sizing rule for gaps; then the validator's two questions on a level with a
// shrine.
#include "levelc/level_reach.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::levels {
namespace {

const std::vector<std::string> kAll = {"Crouch",    "Slide",       "Sprint",    "Dash",     "DoubleJump",
                                       "Jetpack",   "WallStick",   "WallSlide", "WallJump", "WallRun",
                                       "WallClimb", "LedgeHang",   "EdgeClimb", "EdgeJump", "DropDown",
                                       "Swim",      "LadderClimb", "NetClimb",  "Zipline"};

// A level of the given rows (top first) whose lock line locks every ability but `given`.
LevelSource Level(const std::vector<std::string>& rows, const std::set<std::string>& given = {},
                  const std::string& objects = "") {
    std::string text = "level 9 \"R\" world 1\nstars 10 20\nlock";
    for (const std::string& a : kAll)
        if (!given.count(a)) text += " " + a;
    text += "\nleg a\n";
    for (const std::string& r : rows) text += "|" + r + "|\n";
    if (!objects.empty()) text += "objects\n" + objects;
    std::string error;
    auto level = ParseLevel(text, "r.lvl", error);
    EXPECT_TRUE(level) << error;
    return level ? *level : LevelSource{};
}

// A column of `n` copies of a row.
std::vector<std::string> Rows(int n, const std::string& row) {
    return std::vector<std::string>(static_cast<size_t>(n), row);
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LevelReach, EachMoveReachesWhatItShouldAndNoMore) {
    // A ledge 11 above the floor: beyond a plain jump (10.56), within a ledge catch (12.6).
    const auto ledge = Rows(11, "          ##########") +
                       std::vector<std::string>{"S         #########F", "####################"};
    // A tunnel 1 high under a hill 14 high, and the same under a mound 5 high, jumped over.
    const auto hill = Rows(14, "        ##########       ") +
                      std::vector<std::string>{"S                       F", "#########################"};
    const auto mound = Rows(5, "        ##########       ") +
                       std::vector<std::string>{"S                       F", "#########################"};
    // A wall 18 high: climbed by wall jumps, unless an overhang caps the face.
    const auto wall =
        Rows(18, "          ######") + std::vector<std::string>{"S         #####F", "################"};
    const auto capped = Rows(2, "      ##########") + Rows(16, "          ######") +
                        std::vector<std::string>{"S         #####F", "################"};
    // A barn whose only way out is down through its plank floor: walls, a roof with eaves, the finish below.
    const std::vector<std::string> barn = {"###############  ",  "  #         #    ", "  #S        #    ",
                                           "  #======#####    ", "  #              ", "  #              ",
                                           "  #             F",  "#################"};
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::set<std::string> given;
        bool reached;
    };
    const Case cases[] = {
        {"a ledge 11 high, plain jumps", ledge, {}, false},
        {"a ledge 11 high, ledge moves", ledge, {"LedgeHang", "EdgeClimb"}, true},
        {"a tunnel under a high hill, no crouch", hill, {"LedgeHang", "EdgeClimb"}, false},
        {"a tunnel under a high hill, crouching", hill, {"Crouch"}, true},
        {"a tunnel under a low mound, jumped over", mound, {}, true},
        {"a wall 18 high, ledges", wall, {"LedgeHang", "EdgeClimb"}, false},
        {"a wall 18 high, wall jumps", wall, {"WallJump"}, true},
        {"a wall capped by an overhang, wall jumps", capped, {"WallJump", "LedgeHang", "EdgeClimb"}, false},
        {"a barn, no drop-down", barn, {"WallJump", "LedgeHang", "EdgeClimb"}, false},
        {"a barn, dropping through its floor", barn, {"DropDown"}, true},
    };
    for (const Case& c : cases) {
        const LevelSource level = Level(c.rows, c.given);
        EXPECT_EQ(FindRoute(level, BoundProfile(c.given)).finishReached, c.reached) << c.what;
    }
}

TEST(LevelReach, HazardsAndPitsStopWhatTheSizingRuleDoesNotReach) {
    // Gaps on the flat: 16 is the world-1 rule (0.65 of a running jump's 24.9), 18 world 2's; a full jump
    // clears 17.
    const auto gap = [](int width) {
        const std::string pit(static_cast<size_t>(width), ' ');
        return std::vector<std::string>{"S    " + pit + "    F", "#####" + pit + "#####"};
    };
    const std::set<std::string> none;
    EXPECT_TRUE(FindRoute(Level(gap(16)), SizedProfile(1, none)).finishReached);
    EXPECT_FALSE(FindRoute(Level(gap(17)), SizedProfile(1, none)).finishReached);
    EXPECT_TRUE(FindRoute(Level(gap(17)), BoundProfile(none)).finishReached);
    EXPECT_TRUE(FindRoute(Level(gap(18)), SizedProfile(2, none)).finishReached);
    // Needles fill the ground after the start: there is nowhere to land.
    const ReachResult needles =
        FindRoute(Level({"S     ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^F", "#####################################"}),
                  BoundProfile(none));
    EXPECT_FALSE(needles.finishReached);
    EXPECT_EQ(needles.furthest, "leg a column 5, row 1");
    // A blade hanging from a roof over a pit takes the high jumps away; a jump low enough to pass under it
    // still clears the pit, but not a longer one.
    const auto bladed = [](int width) {
        const std::string pit(static_cast<size_t>(width), ' ');
        // A roof too thick to jump on to, the blade under it.
        std::vector<std::string> rows = Rows(6, "     " + std::string(static_cast<size_t>(width + 2), '#'));
        rows.push_back("      " + std::string(static_cast<size_t>(width / 2), ' ') + "x");
        for (int r = 0; r < 5; ++r) rows.push_back("");
        rows.push_back("S     " + pit + "    F");
        rows.push_back("######" + pit + "#####");
        return rows;
    };
    EXPECT_TRUE(FindRoute(Level(bladed(6)), SizedProfile(1, none)).finishReached);
    EXPECT_FALSE(FindRoute(Level(bladed(14)), SizedProfile(1, none)).finishReached);
    EXPECT_TRUE(FindRoute(Level(gap(14)), SizedProfile(1, none)).finishReached);
}

TEST(LevelReach, GapsAreSizedByTheRiseAndTheAbilitiesTheLevelGives) {
    struct Case {
        std::set<std::string> given;
        int width, rise;
        bool within;
    };
    const std::set<std::string> ledges = {"LedgeHang", "EdgeClimb"};
    // clang-format off
    const Case cases[] = {
        {{},                    16,  0, true},   // 0.65 x 24.9
        {{},                    17,  0, false},
        {{},                    12,  8, false},  // above a plain step of 6
        {ledges,                12,  8, true},   // 0.65 x 18.5
        {ledges,                13,  8, false},
        {{},                    18, -8, true},   // 0.65 x 28.9
        {ledges,                 6, 12, true},   // a ledge climb: up to 12.5
        {ledges,                 6, 13, false},
        {{"WallJump"},           6, 20, true},   // wall jumps climb it
        {{"Sprint"},            23,  0, true},   // 0.65 x 36.4
        {{"DoubleJump"},         6, 17, true},   // its 17.56
    };
    // clang-format on
    for (const Case& c : cases) {
        const LevelSource level = Level({"S F", "###"}, c.given);
        EXPECT_EQ(GapWithinRule(level, c.width, c.rise), c.within) << c.width << " wide, rise " << c.rise;
    }
}

// The validator's questions: the finish within the rule, and whether what a shrine gives can be done without.
TEST(LevelReach, AShrinesMoveIsNeededOnlyWhereNoOtherWayPasses) {
    const std::string shrine = "u shrine LedgeHang EdgeClimb\n";
    const auto tower = [](int height) {
        return Rows(height, "            #########") +
               std::vector<std::string>{"S  u        ########F", "#####################"};
    };
    const std::set<std::string> given = {"LedgeHang", "EdgeClimb", "EdgeJump"};
    LevelSource high = Level(tower(10), given, shrine);
    high.locks.insert(high.locks.end(), given.begin(), given.end());
    const ReachReport needed = CheckReach(high);
    EXPECT_TRUE(needed.withinRule.finishReached) << needed.withinRule.furthest;
    ASSERT_EQ(needed.shrines.size(), 1u);
    EXPECT_EQ(needed.shrines[0].abilities, "EdgeClimb LedgeHang");
    EXPECT_FALSE(needed.shrines[0].without.finishReached);
    // Two rows lower the ledge is 9 high and a plain jump lands on it: the lesson can be skipped, and the
    // report says by which way (onto the tower's top, row 10).
    LevelSource low = Level(tower(8), given, shrine);
    low.locks.insert(low.locks.end(), given.begin(), given.end());
    const ReachReport skipped = CheckReach(low);
    ASSERT_EQ(skipped.shrines.size(), 1u);
    EXPECT_TRUE(skipped.shrines[0].without.finishReached);
    EXPECT_NE(skipped.shrines[0].without.way.find(",10 "), std::string::npos)
        << skipped.shrines[0].without.way;
}

}  // namespace
}  // namespace velmar::levels
