// The reach search on what the woodland levels are made of: platforms that travel (a mover drawn at either
// end of its way), props a collectible releases (a rock that drops into a ditch, a tree that falls across a
// pit) and ropes caught by a jump and let go of along the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelc/level_reach.hpp"

namespace velmar::levels {
namespace {

// A world 2 level of the given rows (top first) with swimming, ladders and ropes given, and its objects.
LevelSource Woods(const std::vector<std::string>& rows, const std::string& objects) {
    std::string text =
        "level 12 \"W\" world 2\nstars 10 20\nlock Sprint Dash DoubleJump Jetpack WallRun WallClimb";
    text += " WallStick WallSlide WallJump\nleg a\n";
    for (const std::string& r : rows) text += "|" + r + "|\n";
    if (!objects.empty()) text += "objects\n" + objects;
    std::string error;
    auto level = ParseLevel(text, "w.lvl", error);
    EXPECT_TRUE(level) << error;
    return level ? *level : LevelSource{};
}

bool Reached(const LevelSource& level) {
    return FindRoute(level, SizedProfile(2, AvailableAbilities(level))).finishReached;
}

TEST(LevelReachWoods, TravellingPlatformsReleasedPropsAndRopesCarryTheHeroWhereTheyGo) {
    const std::string air(40, ' ');
    // A pit 24 wide (beyond world 2's plain 18) and a log that crosses it, drawn at either end of its way.
    const auto ferry = [&](int at) {
        std::string top = "######                        ##########";
        for (int x = at; x < at + 4; ++x) top[static_cast<size_t>(x)] = 'm';
        return std::vector<std::string>{air, air,
                                        air, "S                               F      ",
                                        top, "######                        ##########"};
    };
    // A ditch of needles 24 wide and a rock held over its middle.
    std::vector<std::string> ditch = {air,
                                      "                    rrrr                ",
                                      "                    rrrr                ",
                                      air,
                                      "S                                  F    ",
                                      "########^^^^^^^^^^^^^^^^^^^^^^^^########",
                                      "########################################"};
    // A pit 20 wide and a tree 22 tall at its edge.
    std::vector<std::string> pit;
    for (int y = 23; y >= 2; --y) pit.push_back(y >= 3 ? "      tt                                " : air);
    pit.back() = "S     tt                          F     ";
    pit.push_back("########                    ############");
    pit.push_back("########                    ############");
    // A rope starting 7 past the ledge, over a pit of needles, let go of above an island.
    const std::vector<std::string> rope = {air,
                                           "            a                           ",
                                           air,
                                           air,
                                           "                                      b ",
                                           air,
                                           "S                               F       ",
                                           "######                      ######      ",
                                           "######^^^^^^^^^^^^^^^^^^^^^^######^^^^^^"};
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::string objects;
        bool reached;
    };
    const Case cases[] = {
        {"a log drawn at the near end, travelling across", ferry(6), "m mover (20,0) 2.5 ease\n", true},
        {"a log drawn at the far end, travelling back", ferry(26), "m mover (-20,0) 2.5 ease\n", true},
        {"a bough that only rocks in place", ferry(6), "m balance 10 2\n", false},
        {"a rock released into the ditch", ditch, "r rock\n", true},
        {"the ditch with no rock", {ditch[0], air, air, ditch[3], ditch[4], ditch[5], ditch[6]}, "", false},
        {"a tree felled across the pit", pit, "t tree\n", true},
        {"a rope caught by a jump and let go of over the island", rope, "a rope b\n", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Reached(Woods(c.rows, c.objects)), c.reached) << c.what;
    // Without the zipline module the rope is no way across.
    std::string lockedRope =
        "level 12 \"W\" world 2\nstars 10 20\nlock Sprint Dash DoubleJump Jetpack WallRun "
        "WallClimb WallStick WallSlide WallJump Zipline\nleg a\n";
    for (const std::string& r : rope) lockedRope += "|" + r + "|\n";
    lockedRope += "objects\na rope b\n";
    std::string error;
    auto level = ParseLevel(lockedRope, "w.lvl", error);
    ASSERT_TRUE(level) << error;
    EXPECT_FALSE(Reached(*level));
}

}  // namespace
}  // namespace velmar::levels
