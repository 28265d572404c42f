// The progress rules over the preference store: a run's rating and best time, the menu's unlocks and
// world gates, where "play" goes, and what unusable stored values read as.
#include "game/progress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"

namespace velmar {
namespace {

// Both limits are inclusive, the slower one first: 45.0 s still rates 3, 60.0 s still rates 2, and
// the next float above 60 rates 1.
constexpr LevelRecord kLevel1{1, 60.0f, 45.0f};

// Writes the numbers unchecked through the real key builder, so a case can also plant a value that
// is no rating, such as 9, or an explicit 0.
void Rate(PrefsStore& prefs, std::initializer_list<std::pair<int, int>> ratings) {
    for (auto [level, stars] : ratings) prefs.SetInt(LevelStarsKey(level), stars);
}

// One finish of level 1: what the store holds beforehand, the run itself, then what RecordRun must
// return and leave stored.
struct RunCase {
    const char* name;
    // May be null, which means the run starts without any stored result for the level.
    std::function<void(PrefsStore&)> before;
    float time;
    // The running total handed to RecordRun as an argument; the test doesn't put it in the store
    // first.
    int currentStarsIn;
    // The rating of this run alone. It can be lower than storedStars: a 70 s run rates 1 while an
    // earlier 3 stays stored.
    int rating;
    int storedStars;
    // Empty means the time key must not exist afterwards, which is stricter than reading back as
    // zero.
    std::optional<float> storedBest;
    // Only the gain over the usable stored rating, so going from 2 stars to 3 adds 1.
    int starsAdded;
};

class RecordRunTest : public ::testing::TestWithParam<RunCase> {};

// Each case gets its own store. The expected keys are spelled out here instead of being built by
// LevelStarsKey, so a changed spelling shows up as a failure.
TEST_P(RecordRunTest, RatesAndKeepsTheBest) {
    Log::SetEchoToStderr(false);
    const RunCase& c = GetParam();
    MemoryPrefsStore prefs;
    prefs.SetInt("tipindex", 4);  // an unrelated key that must survive
    // Calling an empty std::function throws, so cases with nothing to prepare are skipped here.
    if (c.before) c.before(prefs);
    const RunOutcome out = RecordRun(prefs, 1, c.time, &kLevel1, c.currentStarsIn);
    EXPECT_EQ(out.rating, c.rating);
    EXPECT_EQ(prefs.GetInt("levelstars1"), c.storedStars);
    if (c.storedBest) {
        // Presence is asserted first, so a time that was never written fails as a missing key and
        // not as a wrong number.
        ASSERT_TRUE(prefs.HasKey("Leveltime1"));
        EXPECT_EQ(prefs.GetFloat("Leveltime1"), *c.storedBest);
    } else {
        EXPECT_FALSE(prefs.HasKey("Leveltime1"));
    }
    EXPECT_EQ(out.starsAdded, c.starsAdded);
    // No case stores this key beforehand. In WorseTimeKeepsBestAndRating the expected value is 3 +
    // 0 = 3, so the total has to be written even when the run adds no star.
    EXPECT_EQ(prefs.GetInt("currentStars"), c.currentStarsIn + c.starsAdded);
    EXPECT_EQ(prefs.GetInt("tipindex"), 4);
}

// NaN compares unequal to everything, itself included, so a stored NaN could never match an
// expected time. The case that uses it expects no time key at all.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The limits are probed with std::nextafter, the closest float above 45 or 60, so a strict
// comparison in place of an inclusive one fails a case. The lambda at the end turns each name into
// part of the test's name, which Google Test requires to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Runs, RecordRunTest,
    ::testing::Values(
        RunCase{"FirstFinish", nullptr, 40.0f, 0, 3, 3, 40.0f, 3},
        RunCase{"FirstFinishSlowerThan500s", nullptr, 612.5f, 0, 1, 1, 612.5f, 1},
        RunCase{"BetterTimeRaisesTheRating",
                [](PrefsStore& p) {
                    // 44 s is within the 45 s limit and rates 3. With 2 already stored the run
                    // adds 1, and the total goes from 2 to 3.
                    Rate(p, {{1, 2}});
                    p.SetFloat("Leveltime1", 50.0f);
                },
                44.0f, 2, 3, 3, 44.0f, 1},
        RunCase{"WorseTimeKeepsBestAndRating",
                [](PrefsStore& p) {
                    // 70 s is over both limits and rates 1, yet the stored 3 stars and 40 s must
                    // both stay.
                    Rate(p, {{1, 3}});
                    p.SetFloat("Leveltime1", 40.0f);
                },
                70.0f, 3, 1, 3, 40.0f, 0},
        RunCase{"EqualTimeIsNoNewBest",
                [](PrefsStore& p) {
                    // The run equals the stored best and its rating equals the stored rating, so
                    // neither value moves and no star is added.
                    Rate(p, {{1, 3}});
                    p.SetFloat("Leveltime1", 40.0f);
                },
                40.0f, 3, 3, 3, 40.0f, 0},
        RunCase{"ExactlyThe3StarTime", nullptr, 45.0f, 0, 3, 3, 45.0f, 3},
        RunCase{"JustOverThe3StarTime", nullptr, std::nextafter(45.0f, 100.0f), 0, 2, 2,
                std::nextafter(45.0f, 100.0f), 2},
        RunCase{"ExactlyThe2StarTime", nullptr, 60.0f, 0, 2, 2, 60.0f, 2},
        RunCase{"JustOverThe2StarTime", nullptr, std::nextafter(60.0f, 100.0f), 0, 1, 1,
                std::nextafter(60.0f, 100.0f), 1},
        RunCase{"TimeNotANumberRatesOneAndStoresNoTime", nullptr, kNaN, 0, 1, 1, std::nullopt, 1},
        RunCase{"ZeroTimeRatesOneAndStoresNoTime", nullptr, 0.0f, 0, 1, 1, std::nullopt, 1},
        RunCase{"NegativeTimeRatesOneAndStoresNoTime", nullptr, -2.0f, 0, 1, 1, std::nullopt, 1},
        RunCase{"UnusableStoredBestIsReplaced", [](PrefsStore& p) { p.SetString("Leveltime1", "fast"); },
                70.0f, 0, 1, 1, 70.0f, 1},
        RunCase{"NegativeStoredBestIsReplaced", [](PrefsStore& p) { p.SetFloat("Leveltime1", -3.0f); }, 70.0f,
                0, 1, 1, 70.0f, 1},
        RunCase{"OutOfRangeStoredRatingIsReplaced",
                [](PrefsStore& p) {
                    // If 9 counted as a rating, a 2-star run would be no improvement. It is
                    // treated as nothing stored, so the run adds its full 2 stars and overwrites
                    // the 9.
                    Rate(p, {{1, 9}});
                },
                50.0f, 0, 2, 2, 50.0f, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A null record means there are no times to rate against. The best time is still written, but
// neither a rating nor a star total is created, and the total passed in comes back unchanged.
TEST(RecordRun, WithoutTargetsOnlyTheBestTimeIsKept) {
    MemoryPrefsStore prefs;
    const RunOutcome out = RecordRun(prefs, 4, 33.0f, nullptr, 6);
    EXPECT_EQ(out.rating, 0);
    EXPECT_EQ(prefs.GetFloat("Leveltime4"), 33.0f);
    EXPECT_FALSE(prefs.HasKey("levelstars4"));
    EXPECT_FALSE(prefs.HasKey("currentStars"));
    EXPECT_EQ(out.currentStars, 6);
}

// Each returned total feeds the next call, as over a play session. From an empty store the runs
// rate 1, 1, 2, 3, 3, 1 and add 1, 0, 1, 1, 0, 0, so the sum ends at the best rating, 3.
TEST(RecordRun, ReplaysDoNotInflateTheTotalThatTheMenuRecounts) {
    MemoryPrefsStore prefs;
    int total = 0;
    for (float t : {70.0f, 70.0f, 50.0f, 40.0f, 40.0f, 90.0f})
        total = RecordRun(prefs, 1, t, &kLevel1, total).currentStars;
    EXPECT_EQ(total, 3);
    prefs.SetInt("maxLevel", 3);
    // The menu counts from the stored ratings, not from the running total. Max level 3 unlocks
    // levels 1 and 2, so the one rated level is within the count.
    EXPECT_EQ(BuildMenuView(prefs, 3).totalStars, total);
}

// A prepared store and a max level, with the unlocks, star total and world gates the menu must
// derive from them.
struct MenuCase {
    const char* name;
    std::function<void(PrefsStore&)> before;
    int maxLevel;
    // Level 1 sits at build index 2, so this is maxLevel - 1, capped at the 24 levels: 2 gives 1,
    // and 26 gives 24.
    int unlockedButtons;
    int totalStars;
    // Needs both stars and a rated level 8: 24 stars with level 8 open it, 21 stars without level
    // 8 don't.
    bool world2;
    // Opens at exactly 40 stars with level 16 rated, and stays shut at 42 stars while level 16 is
    // unrated.
    bool world3;
};

class MenuViewTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuViewTest, UnlocksButtonsAndGates) {
    Log::SetEchoToStderr(false);
    const MenuCase& c = GetParam();
    MemoryPrefsStore prefs;
    if (c.before) c.before(prefs);
    const MenuView view = BuildMenuView(prefs, c.maxLevel);
    int unlocked = 0;
    for (const LevelButtonView& b : view.buttons) unlocked += b.unlocked ? 1 : 0;
    // The count alone would accept the wrong buttons, so this also demands that the unlocked ones
    // are the first ones, without holes.
    for (int i = 0; i < kLevelCount; ++i)
        EXPECT_EQ(view.buttons[static_cast<size_t>(i)].unlocked, i < c.unlockedButtons) << "button " << i;
    EXPECT_EQ(unlocked, c.unlockedButtons);
    EXPECT_EQ(view.totalStars, c.totalStars);
    EXPECT_EQ(view.world2Open, c.world2);
    EXPECT_EQ(view.world3Open, c.world3);
}

// n levels from `first` rated `stars`.
void RateLevels(PrefsStore& p, int first, int n, int stars) {
    // Replaces ratings already stored, so a later call or Rate can raise part of an earlier range.
    for (int i = 0; i < n; ++i) p.SetInt(LevelStarsKey(first + i), stars);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuViewTest,
    ::testing::Values(MenuCase{"FreshStore", nullptr, 2, 1, 0, false, false},
                      MenuCase{"AfterLevel1",
                               [](PrefsStore& p) {
                                   Rate(p, {{1, 3}});
                               },
                               3, 2, 3, false, false},
                      MenuCase{"TwentyStarsWithLevel8Rated", [](PrefsStore& p) { RateLevels(p, 1, 8, 3); },
                               10, 9, 24, true, false},
                      MenuCase{"TwentyStarsWithoutLevel8", [](PrefsStore& p) { RateLevels(p, 1, 7, 3); }, 9,
                               8, 21, false, false},
                      MenuCase{"ThirtyNineStarsLevel8Rated", [](PrefsStore& p) { RateLevels(p, 1, 13, 3); },
                               15, 14, 39, true, false},
                      // Level 16 unrated must not close world 2 again once the total reaches 40.
                      MenuCase{"FortyTwoStarsLevel16Unrated", [](PrefsStore& p) { RateLevels(p, 1, 14, 3); },
                               16, 15, 42, true, false},
                      MenuCase{"FortyStarsLevel16Rated",
                               [](PrefsStore& p) {
                                   RateLevels(p, 1, 16, 2);
                                   // Sixteen levels at 2 stars make 32; lifting the first eight to
                                   // 3 adds 8 and lands exactly on 40. Swapping the two calls
                                   // would leave 32.
                                   Rate(p, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}});
                               },
                               18, 17, 40, true, true},
                      MenuCase{"RatingZeroAddsNothing",
                               [](PrefsStore& p) {
                                   // A stored 0 is a valid rating worth no stars, so the total is
                                   // level 2's 2.
                                   Rate(p, {{1, 0}, {2, 2}});
                               },
                               4, 3, 2, false, false},
                      MenuCase{"LockedLevelsAreNotCounted",
                               [](PrefsStore& p) {
                                   // Max level 3 unlocks levels 1 and 2 only, so the 3 stars of
                                   // level 5 stay out and the total is 3, not 6.
                                   Rate(p, {{1, 3}, {5, 3}});
                               },
                               3, 2, 3, false, false},
                      MenuCase{"AllLevelsDone", [](PrefsStore& p) { RateLevels(p, 1, 24, 3); }, 26, 24, 72,
                               true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Tells three states apart: a stored 0 shows as 0, a stored 1 to 3 as itself, and an absent or
// unusable rating as no value.
TEST(MenuView, StarMarksFollowTheStoredRatings) {
    Log::SetEchoToStderr(false);
    MemoryPrefsStore prefs;
    Rate(prefs, {{1, 0}, {2, 1}, {3, 3}});
    prefs.SetInt(LevelStarsKey(4), 7);
    const MenuView view = BuildMenuView(prefs, 7);
    EXPECT_EQ(view.buttons[0].stars, 0);
    EXPECT_EQ(view.buttons[1].stars, 1);
    EXPECT_EQ(view.buttons[2].stars, 3);
    EXPECT_EQ(view.buttons[3].stars, std::nullopt);  // 7 is no rating: left as the data made it
    EXPECT_EQ(view.buttons[4].stars, std::nullopt);
    // 0 + 1 + 3; the unusable 7 adds nothing.
    EXPECT_EQ(view.totalStars, 4);
}

// Raw stored values and what ReadProgress must make of them.
struct StoredCase {
    const char* name;
    std::function<void(PrefsStore&)> before;
    int levelAt;
    int maxLevel;
    int currentStars;
    const char* logged;  // a line naming the key, or null for none
};

class StoredValuesTest : public ::testing::TestWithParam<StoredCase> {};

// The log is shared between tests, so it is cleared first; otherwise an older line could satisfy
// the search or spoil the check for an empty log.
TEST_P(StoredValuesTest, ReadClampedWithAClearLine) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    const StoredCase& c = GetParam();
    MemoryPrefsStore prefs;
    prefs.SetFloat("Leveltime3", 41.0f);
    if (c.before) c.before(prefs);
    const StoredProgress p = ReadProgress(prefs);
    EXPECT_EQ(p.levelAt, c.levelAt);
    EXPECT_EQ(p.maxLevel, c.maxLevel);
    EXPECT_EQ(p.currentStars, c.currentStars);
    if (c.logged) {
        EXPECT_TRUE(Log::Contains(c.logged)) << c.logged;
    } else {
        EXPECT_TRUE(Log::Lines().empty());
    }
    // Reading never rewrites or drops anything.
    EXPECT_EQ(prefs.GetFloat("Leveltime3"), 41.0f);
}

// Valid scene positions run from 2, the first level, to 26, and star totals go up to 72, which is
// 24 levels times 3. Absent keys read as 2, 2 and 0 without a log line; a value out of range moves
// to the nearest bound.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredValuesTest,
    ::testing::Values(StoredCase{"Absent", nullptr, 2, 2, 0, nullptr},
                      StoredCase{"InRange",
                                 [](PrefsStore& p) {
                                     p.SetInt("levelAt", 5);
                                     p.SetInt("maxLevel", 9);
                                     p.SetInt("currentStars", 17);
                                 },
                                 5, 9, 17, nullptr},
                      StoredCase{"AfterTheLastLevel",
                                 [](PrefsStore& p) {
                                     // 26 is one past the last level's index 25. It marks a
                                     // finished game and is in range, so nothing is logged.
                                     p.SetInt("levelAt", 26);
                                     p.SetInt("maxLevel", 26);
                                 },
                                 26, 26, 0, nullptr},
                      StoredCase{"MaxLevelBeyondTheBuild", [](PrefsStore& p) { p.SetInt("maxLevel", 40); }, 2,
                                 26, 0, "\"maxLevel\" is 40, outside 2..26; using 26"},
                      StoredCase{"LevelAtOnTheResultsScene", [](PrefsStore& p) { p.SetInt("levelAt", 1); }, 2,
                                 2, 0, "\"levelAt\" is 1, outside 2..26; using 2"},
                      StoredCase{"LevelAtNegative", [](PrefsStore& p) { p.SetInt("levelAt", -7); }, 2, 2, 0,
                                 "\"levelAt\" is -7"},
                      StoredCase{"LevelAtNotAnInteger", [](PrefsStore& p) { p.SetString("levelAt", "five"); },
                                 2, 2, 0, "\"levelAt\" is not an integer; using 2"},
                      StoredCase{"StarTotalTooLarge", [](PrefsStore& p) { p.SetInt("currentStars", 999); }, 2,
                                 2, 72, "\"currentStars\" is 999"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    int maxLevel;
    int storedStars;
    bool panel;
    int buildIndex;
};

// Build index 10 is level 9, the start of world 2, and needs 20 stars; 18 is level 17, the start
// of world 3, and needs 40. One star short shows the level panel instead. The gate applies only at
// a world's first level, so index 11 passes with 0 stars, and 26 goes back to the last level, 25.
TEST(ChooseStartLevel, WorldGatesFromTheStoredTotal) {
    const StartCase cases[] = {
        {2, 0, false, 2},   {5, 0, false, 5},    {10, 19, true, 10}, {10, 20, false, 10},
        {18, 39, true, 18}, {18, 40, false, 18}, {11, 0, false, 11}, {26, 72, false, 25},
    };
    for (const StartCase& c : cases) {
        const StartTarget t = ChooseStartLevel(c.maxLevel, c.storedStars);
        EXPECT_EQ(t.showLevelPanel, c.panel) << c.maxLevel << " " << c.storedStars;
        // The index is checked even when the panel is shown: it then still names the gated level.
        EXPECT_EQ(t.buildIndex, c.buildIndex) << c.maxLevel << " " << c.storedStars;
    }
}

// A world counts as complete only when its eight levels all hold 3 stars; a missing rating and a 2
// both keep it open.
TEST(CompletedWorlds, AllEightLevelsAtThreeStars) {
    MemoryPrefsStore prefs;
    RateLevels(prefs, 1, 7, 3);
    EXPECT_EQ(CompletedWorlds(prefs), (std::array<bool, 3>{false, false, false}));  // level 8 absent
    Rate(prefs, {{8, 2}});
    EXPECT_EQ(CompletedWorlds(prefs), (std::array<bool, 3>{false, false, false}));
    Rate(prefs, {{8, 3}});
    EXPECT_EQ(CompletedWorlds(prefs), (std::array<bool, 3>{true, false, false}));
    // Sixteen levels from 9 cover 9 to 24, which completes worlds 2 and 3 together.
    RateLevels(prefs, 9, 16, 3);
    EXPECT_EQ(CompletedWorlds(prefs), (std::array<bool, 3>{true, true, true}));
}

// These strings address data already saved on players' devices, so their uneven capitals must
// stay: a changed letter would make old results unreadable. A build index is the level number plus
// 1, and an index that is no level, such as 1 or 26, gives 0.
TEST(LevelKeys, KeepTheirStoredSpelling) {
    EXPECT_EQ(LevelStarsKey(7), "levelstars7");
    EXPECT_EQ(LevelTimeKey(24), "Leveltime24");
    EXPECT_EQ(LevelOfBuildIndex(2), 1);
    EXPECT_EQ(LevelOfBuildIndex(25), 24);
    EXPECT_EQ(LevelOfBuildIndex(26), 0);
    EXPECT_EQ(LevelOfBuildIndex(1), 0);
    EXPECT_EQ(WorldOfLevel(8), 1);
    EXPECT_EQ(WorldOfLevel(9), 2);
    EXPECT_EQ(WorldOfLevel(17), 3);
}

}  // namespace
}  // namespace velmar
