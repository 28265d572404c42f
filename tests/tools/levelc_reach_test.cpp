// The gap report against the measured reach: a jump the route asks for is judged by the moves the hero has
// where he takes off (the lock line, the shrines before it, the zone ends that lock a move again), within the
// world's share of their reach; a gap only a taught move clears, that the older moves miss even at their
// bounds, is a gate, and a taught move that could gate but never does is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelc/gap_report.hpp"
#include "levelc/level_source.hpp"
#include "levelc/reach_table.hpp"

namespace velmar::levels {
namespace {

Expansion Expand(const std::string& text) {
    std::string error;
    auto level = ParseLevel(text, "r.lvl", error);
    EXPECT_TRUE(level) << error;
    if (!level) return {};
    auto exp = ExpandLevel(*level, error);
    EXPECT_TRUE(exp) << error;
    return exp ? *exp : Expansion{};
}

// One gap `width` wide onto ground `rise` higher, in world 3 with only the listed moves left unlocked.
std::string OneGap(int width, int rise, const std::string& locks) {
    const int h = 4 + std::max(rise, 0);
    std::string text = "level 17 \"R\" world 3\nstars 50 65\nlock " + locks + "\nleg a\n";
    for (int y = h + 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) row += y < 4 ? '#' : (y == 4 && x == 2 ? 'S' : ' ');
        row += std::string(static_cast<size_t>(width), ' ');
        for (int x = 0; x < 10; ++x) row += y < 4 + rise ? '#' : (y == 4 + rise && x == 5 ? 'F' : ' ');
        text += "|" + row + "|\n";
    }
    return text;
}

const char* kEverythingButWalls =
    "Sprint Dash DoubleJump Jetpack WallRun WallClimb WallStick WallSlide WallJump";

TEST(GapReport, JudgesEachGapByTheMovesUnlockedWithinTheWorldsShare) {
    struct Case {
        int width, rise;
        std::string unlocked;  // left out of the lock line
        bool within;
        std::string needs;
    };
    // World 3: 0.85 of the measured reach. A running jump carries 24.9 flat, 18.5 landing 8 higher; a double
    // jump 39.2 flat and 17.56 high; the ledge modules catch a top 1.6 above the feet.
    // clang-format off
    const Case cases[] = {
        {21, 0,  "",           true,  "jump"},
        {22, 0,  "",           false, ""},
        {15, 8,  "",           true,  "jump"},
        {16, 8,  "",           false, ""},
        {22, 0,  "DoubleJump", true,  "double jump"},
        {33, 0,  "DoubleJump", true,  "double jump"},
        {34, 0,  "DoubleJump", false, ""},
        {34, 0,  "DoubleJump Dash", true, "double jump and dash"},
        {10, 16, "DoubleJump", false, ""},
        {50, 0,  "Jetpack",    true,  "jetpack"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string locks = kEverythingButWalls;
        for (const std::string m : {"Sprint", "Dash", "DoubleJump", "Jetpack"})
            if (c.unlocked.find(m) != std::string::npos) locks.replace(locks.find(m), m.size(), "");
        // The ledge modules stay locked in these: a ledge catch is its own case below.
        const Expansion e = Expand(OneGap(c.width, c.rise, locks + " LedgeHang EdgeClimb EdgeJump"));
        ASSERT_EQ(e.gaps.size(), 1u);
        EXPECT_EQ(e.gaps[0].withinReach, c.within)
            << c.width << " wide, rise " << c.rise << ", " << c.unlocked;
        EXPECT_EQ(e.gaps[0].needs, c.needs) << c.width << " wide, rise " << c.rise << ", " << c.unlocked;
    }
    // Caught at a ledge, the feet need only come within 1.6 of its top: 16 higher is beyond a double jump's
    // landing (15) but not its ledge.
    std::string withDoubleJump = kEverythingButWalls;
    withDoubleJump.replace(withDoubleJump.find("DoubleJump"), 10, "");
    EXPECT_FALSE(Expand(OneGap(8, 16, kEverythingButWalls)).gaps[0].withinReach) << "a running jump's ledge";
    EXPECT_TRUE(Expand(OneGap(8, 16, withDoubleJump)).gaps[0].withinReach);
}

TEST(GapReport, StepsAreJudgedInWorldThreeAsLandingsOrLedges) {
    // A step 15 high is a double jump's landing (0.85 of 17.56); 19 its ledge; 20 beyond it.
    struct Case {
        int rise;
        bool within;
    };
    for (const Case c : {Case{8, true}, Case{15, true}, Case{19, true}, Case{20, false}}) {
        std::string locks = kEverythingButWalls;
        locks.replace(locks.find("DoubleJump"), 10, "");
        const Expansion e = Expand(OneGap(0, c.rise, locks));
        if (c.rise <= PlainStepUp(3)) {
            EXPECT_TRUE(e.steps.empty());
            continue;
        }
        ASSERT_EQ(e.steps.size(), 1u) << c.rise;
        EXPECT_EQ(e.steps[0].withinReach, c.within) << c.rise;
    }
    EXPECT_TRUE(StepsChecked(3));
}

TEST(GapReport, AWallOverAPassageIsGoneUnderNotClimbed) {
    // A wall 14 high over the floor (beyond a jump and a ledge catch): with a passage 1 high under it he slides through when the slide (or a
    // crouch) is his; a passage 2 high he walks; with no passage, or one that ends in a wall, he must climb.
    struct Case {
        const char* name;
        const char* under;  // the row he stands in, under the wall's columns
        const char* locks;
        bool within;
    };
    const char* plain = "Sprint Dash DoubleJump Jetpack WallRun WallClimb WallStick WallSlide WallJump";
    const char* noCrawl = "Sprint Dash DoubleJump Jetpack WallRun WallClimb WallStick WallSlide WallJump Crouch Slide";
    // clang-format off
    const std::vector<Case> cases = {
        {"slid under", "      ", plain, true},
        {"no crouch or slide", "      ", noCrawl, false},
        {"solid", "######", plain, false},
        {"blocked", "    ##", plain, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string text = std::string("level 22 \"P\" world 3\nstars 50 65\nlock ") + c.locks + "\nleg a\n";
        for (int y = 17; y >= 5; --y) text += "|        ######        |\n";
        text += std::string("|  S     ") + c.under + "     F  |\n";
        text += "|######################|\n";
        const Expansion e = Expand(text);
        ASSERT_EQ(e.steps.size(), 1u) << c.name;
        EXPECT_EQ(e.steps[0].withinReach, c.within) << c.name;
        EXPECT_EQ(e.steps[0].bridgedBy, c.within ? "passage" : "") << c.name;
    }
    // Two rows of room: walked under with crawling locked.
    std::string text = "level 22 \"P\" world 3\nstars 50 65\nlock Sprint Dash Crouch Slide\nleg a\n";
    for (int y = 17; y >= 6; --y) text += "|        ######        |\n";
    text += "|                      |\n|  S                F  |\n|######################|\n";
    const Expansion e = Expand(text);
    ASSERT_EQ(e.steps.size(), 1u);
    EXPECT_EQ(e.steps[0].bridgedBy, "passage");
}

// A shrine opens a move for the gaps after it; a zone end locks it again; a gap only the taught move
// clears, beyond the older moves at their bounds, is a gate.
TEST(GapReport, ShrinesAndZoneEndsSetTheMovesOfEachGapAndTaughtMovesNeedGates) {
    const std::string head =
        "level 17 \"T\" world 3\nstars 50 65\nlock Sprint Dash DoubleJump Jetpack WallRun WallClimb\nleg a\n";
    // Gaps of 28 (a double jump's, beyond a running jump even at its bound of 24.9) before the shrine u,
    // after it, and after the zone end z; and one of 22 between, which a perfect running jump clears.
    std::string ground(156, ' '), top(156, ' ');
    for (const auto& [x0, x1] : {std::pair{0, 10}, {38, 48}, {76, 86}, {108, 118}, {146, 156}})
        for (int x = x0; x < x1; ++x) ground[static_cast<size_t>(x)] = '#';
    top[2] = 'S';
    top[40] = 'u';
    top[112] = 'z';
    top[150] = 'F';
    const std::string text =
        head + "|" + top + "|\n|" + ground + "|\n" +
        "objects\nu shrine DoubleJump say \"Jump again in the air\"\nz relock DoubleJump\n";
    const Expansion e = Expand(text);
    ASSERT_EQ(e.gaps.size(), 4u);
    EXPECT_FALSE(e.gaps[0].withinReach) << "before the shrine";
    EXPECT_TRUE(e.gaps[1].withinReach);
    EXPECT_TRUE(e.gaps[1].gate) << "28 is beyond a running jump's 24.9";
    EXPECT_TRUE(e.gaps[2].withinReach);
    EXPECT_FALSE(e.gaps[2].gate)
        << "22 needs the double jump by the sizing rule, but a running jump can clear it";
    EXPECT_FALSE(e.gaps[3].withinReach) << "after the zone end";
    ASSERT_EQ(e.teaching.size(), 1u);
    EXPECT_EQ(e.teaching[0].move, "DoubleJump");
    EXPECT_TRUE(e.teaching[0].gateable);
    EXPECT_EQ(e.teaching[0].gates, 1);
}

TEST(GapReport, ATaughtMoveWithoutAGateIsReportedAndTheDashCannotGate) {
    const std::string grid =
        "|  S  u                     F  |\n"
        "|##########         ###########|\n";
    // The double jump taught over a gap a running jump clears: it could gate, and nothing does.
    const Expansion jump =
        Expand("level 17 \"T\" world 3\nstars 50 65\nlock Sprint Dash DoubleJump Jetpack\nleg a\n" + grid +
               "objects\nu shrine DoubleJump\n");
    ASSERT_EQ(jump.teaching.size(), 1u);
    EXPECT_TRUE(jump.teaching[0].gateable);
    EXPECT_EQ(jump.teaching[0].gates, 0);
    bool warned = false;
    for (const std::string& w : jump.warnings)
        warned = warned || w.find("needs DoubleJump") != std::string::npos;
    EXPECT_TRUE(warned);
    // With the double jump known, no open-air gap needs the dash: a re-pressed double jump goes farther
    // (44.3) than the sizing share of a double jump and dash (0.85 x 48.8).
    const Expansion dash = Expand("level 18 \"T\" world 3\nstars 50 65\nlock Sprint Dash Jetpack\nleg a\n" +
                                  grid + "objects\nu shrine Dash\n");
    ASSERT_EQ(dash.teaching.size(), 1u);
    EXPECT_FALSE(dash.teaching[0].gateable);
}

TEST(GapReport, RefusesZoneEndsItCannotBuild) {
    const std::string head =
        "level 19 \"Z\" world 3\nstars 50 65\nlock WallRun\nleg a\n|S  u  z  F|\n|##########|\n";
    struct Case {
        std::string objects;
        const char* expected;
    };
    const Case cases[] = {
        {"u shrine WallRun\nz relock WallClimb\n", "which no shrine of the level unlocks"},
        {"u shrine WallRun\nz relock\n", "a relock locks at least one ability"},
        {"u shrine WallRun\nq relock WallRun\n", "'q' must mark exactly one cell"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto level = ParseLevel(head + "objects\n" + c.objects, "z.lvl", error);
        ASSERT_TRUE(level) << error;
        EXPECT_FALSE(ExpandLevel(*level, error)) << c.objects;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// World 3's halls: a column whose ground reaches the top row is a ceiling, and the way runs on the floor under
// it; a pit under it is a gap. Columns under open sky keep their highest ground.
TEST(TopsUnderCeilings, ReadTheFloorUnderAHallsCeilingAndPitsBeneathIt) {
    // Columns: 0 sky over the floor; 1 a ceiling over the floor; 2 a ceiling over a pit; 3 a beam in the sky
    // over the floor; 4 a ceiling over a ditch 1 deep; 5 a wall from top to bottom; 6 a roof over a passage 2
    // high (a low passage, not a hall).
    const std::vector<std::string> rows = {
        " ## ###",  // top row
        " ## ###",
        "     ##",
        "   - # ",
        "     # ",
        "## # ##",
        "## ####",
        "## ####",
    };
    std::vector<int> ceilings;
    const std::vector<int> tops = TopsUnderCeilings(rows, ceilings);
    EXPECT_EQ(tops, (std::vector<int>{3, 3, -1, 5, 2, 8, 8}));
    EXPECT_EQ(ceilings, (std::vector<int>{-1, 6, 6, -1, 6, -1, -1}));
}

// One gap `width` wide under a ceiling `headroom` over the floor, in world 3 with the listed moves locked;
// `shrine`: the dash is locked and a shrine before the gap gives it.
std::string OneGapUnderRoof(int width, int headroom, std::string locks, bool shrine) {
    if (shrine) locks += " Dash";
    const int h = 4 + headroom + 2;
    std::string text = "level 18 \"R\" world 3\nstars 50 65\nlock " + locks + "\nleg a\n";
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        const int w = 20 + width;
        for (int x = 0; x < w; ++x) {
            const bool pit = x >= 10 && x < 10 + width;
            char c = ' ';
            if (y >= 4 + headroom || (y < 4 && !pit)) c = '#';
            if (y == 4 && x == 2) c = 'S';
            if (y == 4 && x == w - 3) c = 'F';
            if (y == 4 && x == 5 && shrine) c = 'u';
            row += c;
        }
        text += "|" + row + "|\n";
    }
    return text + (shrine ? "objects\nu shrine Dash\n" : "");
}

TEST(GapReport, UnderALowCeilingAGapIsJudgedByWhatTheMovesDoThere) {
    struct Case {
        int width, headroom;
        std::string locks;
        bool shrine;  // the dash taught at a shrine before the gap (else locked)
        bool within;
        std::string needs;
        bool gate;
    };
    // Under a ceiling 4 over the floor, measured: a second jump 26.0 (27.78 to a ledge 1.6 down, 28.2 to
    // 2.05 down), a dash and then a second jump 42.5 (46.13, 46.93); world 3's share 0.85. The older moves'
    // bound is the second jump's: a gap wider than it that only the dash's carries over is a gate.
    const std::string walls = "Sprint Jetpack WallRun WallClimb WallStick WallSlide WallJump";
    const std::string noLedges = walls + " LedgeHang EdgeClimb EdgeJump";
    // clang-format off
    const Case cases[] = {
        {22, 4,  noLedges + " Dash", false, true,  "double jump under a roof",            false},
        {23, 4,  noLedges + " Dash", false, false, "",                                    false},
        {23, 4,  walls + " Dash",    false, true,  "double jump under a roof",            false},
        {36, 4,  noLedges,           true,  true,  "dash, then double jump under a roof", true},
        {37, 4,  noLedges,           true,  false, "",                                    false},
        {39, 4,  walls,              true,  true,  "dash, then double jump under a roof", true},
        {40, 4,  walls,              true,  false, "",                                    false},
        {10, 5,  walls,              true,  false, "",                                    false},  // not measured there
        {30, 40, walls + " Dash",    false, true,  "double jump",                         false},  // out of every arc's way
    };
    // clang-format on
    for (const Case& c : cases) {
        const Expansion e = Expand(OneGapUnderRoof(c.width, c.headroom, c.locks, c.shrine));
        ASSERT_EQ(e.gaps.size(), 1u) << c.width;
        EXPECT_EQ(e.gaps[0].headroom, c.headroom) << c.width;
        EXPECT_EQ(e.gaps[0].withinReach, c.within) << c.width << " wide under " << c.headroom << ", " << c.locks;
        EXPECT_EQ(e.gaps[0].needs, c.needs) << c.width << " wide under " << c.headroom;
        EXPECT_EQ(e.gaps[0].gate, c.gate) << c.width << " wide under " << c.headroom;
    }
}

}  // namespace
}  // namespace velmar::levels
