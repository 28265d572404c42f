#pragma once
// The player's stored progress: which levels are open, each level's rating and best time, the star total
// and the world gates. Pure rules over the preference store, so the menu, the results scene and the tests
// share one reading of every key. Stored values are checked when read: a value of the wrong type or out of
// range is logged once and read as its safe default, and nothing else is touched.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/prefs/prefs_store.hpp"

namespace velmar {

inline constexpr int kLevelCount = 24;
inline constexpr int kLevelsPerWorld = 8;
inline constexpr int kWorldCount = 3;
// Build indices: 0 menu, 1 results, 2..25 levels 1..24. The game's own scenes, whatever else a build
// list carries (demo courses).
inline constexpr int kFirstLevelBuildIndex = 2;
inline constexpr int kGameSceneCount = 26;
// "levelAt" after the last level is finished.
inline constexpr int kPastLastLevel = kGameSceneCount;
inline constexpr int kWorld2Stars = 20;
inline constexpr int kWorld3Stars = 40;
inline constexpr int kMaxStars = 3;
// What an absent best time counts as when a run is compared with it.
inline constexpr float kAbsentBestTime = 500.0f;

namespace prefkey {
inline constexpr const char* kLevelAt = "levelAt";
inline constexpr const char* kMaxLevel = "maxLevel";
inline constexpr const char* kCurrentStars = "currentStars";
inline constexpr const char* kFirstTime = "firstTime";
inline constexpr const char* kOpen = "open";
}  // namespace prefkey

// "levelstars" + N and "Leveltime" + N (N in decimal, no leading zeros; the capitals differ on purpose:
// stored files use them).
std::string LevelStarsKey(int level);
std::string LevelTimeKey(int level);

// A level's two target times; entry k of a scene's list describes level k + 1.
struct LevelRecord {
    int levelIndex = 0;
    float time2stars = 0.0f;
    float time3stars = 0.0f;

    void Reflect(FieldVisitor& v) {
        v.Field("levelIndex", levelIndex);
        v.Field("time2stars", time2stars);
        v.Field("time3stars", time3stars);
    }
};

// 1 to 3 stars from a run's time; a time that is not a number earns 1.
int RateRun(float time, float time3stars, float time2stars);

int LevelOfBuildIndex(int buildIndex);  // 0 when it is no level
int WorldOfLevel(int level);            // 1..3, 0 when it is no level
bool IsLevel(int level);

// The scalar keys as the rules use them, clamped: "levelAt" and "maxLevel" to 2..26, "currentStars" to
// 0..72.
struct StoredProgress {
    int levelAt = kFirstLevelBuildIndex;
    int maxLevel = kFirstLevelBuildIndex;
    int currentStars = 0;
    bool storyShown = false;
    bool openLevelPanel = false;
};
StoredProgress ReadProgress(const PrefsStore& prefs);
int ReadLevelAt(const PrefsStore& prefs);
int ReadMaxLevel(const PrefsStore& prefs);
int ReadCurrentStars(const PrefsStore& prefs);

// A level's stored rating: nothing when the level is unfinished (or its stored value is unusable), else
// 0..3 (0 is a finished level without stars, which some stores hold).
std::optional<int> ReadRating(const PrefsStore& prefs, int level);
// A level's stored best time: nothing when absent or unusable (not a float, not finite, negative).
std::optional<float> ReadBestTime(const PrefsStore& prefs, int level);

// The menu's view of the stored progress.
struct LevelButtonView {
    bool unlocked = false;
    // The mark shown: nothing leaves the button as its data made it; 0 the empty mark; 1..3 the stars.
    std::optional<int> stars;
};
struct MenuView {
    std::array<LevelButtonView, kLevelCount> buttons{};
    int totalStars = 0;
    // Each gate on its own: world 2 needs 20 stars and level 8 rated, world 3 40 stars and level 16 rated.
    bool world2Open = false;
    bool world3Open = false;
};
MenuView BuildMenuView(const PrefsStore& prefs, int maxLevelReached);
// The world (1..3) the level pager opens on: that of the level the player is at ("levelAt": the last one
// started, or the next after a finish; past the last level, the last), or the nearest world below it whose
// gate is open.
int MenuStartWorld(const MenuView& view, int levelAt);

// What the results scene does with a finished run.
struct RunOutcome {
    int level = 0;
    int rating = 0;
    // The rating stored before this run (0 when none).
    int previousRating = 0;
    bool newBest = false;
    // The best time after this run; nothing when none could be stored (a time that is not a number).
    std::optional<float> bestTime;
    // Stars this run added to the total: only the rise of the level's rating, so replays do not inflate
    // the total that the world gates read.
    int starsAdded = 0;
    int currentStars = 0;
};
// Stores the best time (when absent or larger) of `level`; with its targets also the rating (only raised)
// and the new "currentStars" (without targets, rating 0 and nothing else stored). `level` must be 1..24.
RunOutcome RecordRun(PrefsStore& prefs, int level, float time, const LevelRecord* targets, int currentStars);
// The record describing `level`, or null.
const LevelRecord* FindLevelRecord(const std::vector<LevelRecord>& records, int level);

// Where StartLevel goes: a build index, or the level panel of the menu when a world gate is closed.
struct StartTarget {
    bool showLevelPanel = false;
    int buildIndex = 0;
};
StartTarget ChooseStartLevel(int maxLevelReached, int storedStars);

// Worlds (1..3) whose eight levels all have 3 stars, in world order.
std::array<bool, kWorldCount> CompletedWorlds(const PrefsStore& prefs);

}  // namespace velmar
