/*
 * Turns the key-value store into checked progress values and derives the menu, the start level and
 * the completed worlds from them. Readers clamp or reject stored values that cannot be used, so
 * the functions built on them need no range checks of their own. RecordRun is the one writer: it
 * stores a finished run's best time, rating and star total. Levels are numbered from 1, while
 * stored progress holds scene build indexes that start at kFirstLevelBuildIndex, so mind which of
 * the two a parameter takes.
 */
#include "game/progress.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"

namespace velmar {
namespace {

// Every level at full rating; the stored total is held to this when it is read and when a run is
// recorded.
constexpr int kMaxStarTotal = kLevelCount * kMaxStars;

// An int key clamped to [lo, hi]; absent keys give `absent` silently, unusable ones are logged.
int ReadClampedInt(const PrefsStore& prefs, const char* key, int absent, int lo, int hi) {
    // The type is checked before the value is read, so a key of another type gives the fallback
    // and not a converted number.
    const std::optional<PrefType> type = prefs.GetType(key);
    if (!type) return absent;
    if (*type != PrefType::Int) {
        Log::Error(std::string("Stored progress \"") + key + "\" is not an integer; using " +
                   std::to_string(absent));
        return absent;
    }
    const int value = prefs.GetInt(key);
    if (value < lo || value > hi) {
        const int clamped = value < lo ? lo : hi;
        Log::Error(std::string("Stored progress \"") + key + "\" is " + std::to_string(value) + ", outside " +
                   std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(clamped));
        return clamped;
    }
    return value;
}

}  // namespace

std::string LevelStarsKey(int level) { return "levelstars" + std::to_string(level); }
std::string LevelTimeKey(int level) { return "Leveltime" + std::to_string(level); }

int RateRun(float time, float time3stars, float time2stars) {
    // A run that took no time is not a real run (a stopwatch that never started): it earns no more than a
    // time that is not a number, which falls through to 1 star.
    if (!(time > 0.0f)) return 1;
    // Both limits are inclusive: with targets of 45 and 52.5 seconds, a run of exactly 45 earns 3
    // stars, 50 earns 2 and 60 earns 1.
    if (time <= time3stars) return 3;
    if (time <= time2stars) return 2;
    return 1;
}

bool IsLevel(int level) { return level >= 1 && level <= kLevelCount; }

int LevelOfBuildIndex(int buildIndex) {
    // With the first level at build index 2, index 10 is level 9. Index 1 would give 0, which is
    // no level, so callers get 0 for scenes outside the levels.
    const int level = buildIndex - kFirstLevelBuildIndex + 1;
    return IsLevel(level) ? level : 0;
}

// Integer division groups the levels by eight: level 8 gives 7 / 8 + 1 = 1 and level 9 gives 8 / 8
// + 1 = 2.
int WorldOfLevel(int level) { return IsLevel(level) ? (level - 1) / kLevelsPerWorld + 1 : 0; }

int ReadLevelAt(const PrefsStore& prefs) {
    return ReadClampedInt(prefs, prefkey::kLevelAt, kFirstLevelBuildIndex, kFirstLevelBuildIndex,
                          kPastLastLevel);
}

int ReadMaxLevel(const PrefsStore& prefs) {
    return ReadClampedInt(prefs, prefkey::kMaxLevel, kFirstLevelBuildIndex, kFirstLevelBuildIndex,
                          kPastLastLevel);
}

int ReadCurrentStars(const PrefsStore& prefs) {
    return ReadClampedInt(prefs, prefkey::kCurrentStars, 0, 0, kMaxStarTotal);
}

StoredProgress ReadProgress(const PrefsStore& prefs) {
    StoredProgress p;
    p.levelAt = ReadLevelAt(prefs);
    p.maxLevel = ReadMaxLevel(prefs);
    p.currentStars = ReadCurrentStars(prefs);
    // Any nonzero value counts as shown, while the panel flag below must be exactly 1.
    p.storyShown = prefs.GetInt(prefkey::kFirstTime) != 0;
    p.openLevelPanel = prefs.GetInt(prefkey::kOpen) == 1;
    return p;
}

// An empty result means unfinished and differs from a stored 0, which is a valid rating. Values
// out of range are rejected rather than clamped, so a damaged entry earns no stars.
std::optional<int> ReadRating(const PrefsStore& prefs, int level) {
    const std::string key = LevelStarsKey(level);
    const std::optional<PrefType> type = prefs.GetType(key);
    if (!type) return std::nullopt;
    if (*type != PrefType::Int) {
        Log::ErrorOnce("bad-" + key, "Stored rating \"" + key + "\" is not an integer; level " +
                                         std::to_string(level) + " counts as unfinished");
        return std::nullopt;
    }
    const int stars = prefs.GetInt(key);
    if (stars < 0 || stars > kMaxStars) {
        Log::ErrorOnce("bad-" + key, "Stored rating \"" + key + "\" is " + std::to_string(stars) +
                                         ", outside 0..3; level " + std::to_string(level) +
                                         " counts as unfinished");
        return std::nullopt;
    }
    return stars;
}

std::optional<float> ReadBestTime(const PrefsStore& prefs, int level) {
    const std::string key = LevelTimeKey(level);
    const std::optional<PrefType> type = prefs.GetType(key);
    if (!type) return std::nullopt;
    const float t = prefs.GetFloat(key);
    // The finite test also rejects NaN, which would pass the comparison with zero and then lose
    // every comparison with a new time.
    if (*type != PrefType::Float || !std::isfinite(t) || t < 0.0f) {
        Log::ErrorOnce("bad-" + key, "Stored best time \"" + key +
                                         "\" is not a usable number of seconds; level " +
                                         std::to_string(level) + " has no best time");
        return std::nullopt;
    }
    return t;
}

MenuView BuildMenuView(const PrefsStore& prefs, int maxLevelReached) {
    MenuView view;
    for (int i = 0; i < kLevelCount; ++i) {
        LevelButtonView& button = view.buttons[static_cast<size_t>(i)];
        // With the first level at build index 2, a maxLevelReached of 4 unlocks levels 1 to 3. A
        // locked level's rating is not read, so it adds nothing to the total.
        button.unlocked = i + kFirstLevelBuildIndex <= maxLevelReached;
        if (!button.unlocked) continue;
        button.stars = ReadRating(prefs, i + 1);
        if (button.stars) view.totalStars += *button.stars;
    }
    // A world opens only when the star total is reached and the last level of the world before it
    // has a rating. The total is the sum made above, not the stored one.
    const bool level8Rated = ReadRating(prefs, kLevelsPerWorld).has_value();
    const bool level16Rated = ReadRating(prefs, 2 * kLevelsPerWorld).has_value();
    view.world2Open = view.totalStars >= kWorld2Stars && level8Rated;
    view.world3Open = view.totalStars >= kWorld3Stars && level16Rated;
    return view;
}

int MenuStartWorld(const MenuView& view, int levelAt) {
    // Clamping keeps the level valid when levelAt points past the last level, so WorldOfLevel
    // cannot return 0 here.
    const int level = std::clamp(levelAt - kFirstLevelBuildIndex + 1, 1, kLevelCount);
    int world = WorldOfLevel(level);
    // World 3 is tested first so that one pass can fall back twice: build index 18 is level 17 in
    // world 3, and with both locks closed it ends at world 1.
    if (world == 3 && !view.world3Open) world = 2;
    if (world == 2 && !view.world2Open) world = 1;
    return world;
}

// The first match wins. The pointer refers into the caller's vector and is invalid once that
// vector reallocates.
const LevelRecord* FindLevelRecord(const std::vector<LevelRecord>& records, int level) {
    for (const LevelRecord& r : records)
        if (r.levelIndex == level) return &r;
    return nullptr;
}

RunOutcome RecordRun(PrefsStore& prefs, int level, float time, const LevelRecord* targets, int currentStars) {
    RunOutcome out;
    out.level = level;
    out.currentStars = currentStars;
    // The best time, the stars and the total are found all old or all new, whatever stops the game.
    PrefsBatch batch(prefs);

    // An absent (or unusable) best time is replaced by any real run, however slow.
    const std::optional<float> best = ReadBestTime(prefs, level);
    out.bestTime = best;
    // An equal time is no new best, and a time of zero or less, NaN or infinity is not stored. If
    // the write fails, the outcome keeps the old best.
    if (std::isfinite(time) && time > 0.0f && (!best || *best > time)) {
        if (prefs.SetFloat(LevelTimeKey(level), time)) {
            out.newBest = true;
            out.bestTime = time;
        }
    }

    // Without targets the run cannot be rated, so only the best time may change.
    if (!targets) return out;
    out.rating = RateRun(time, targets->time3stars, targets->time2stars);
    const std::optional<int> previous = ReadRating(prefs, level);
    out.previousRating = previous.value_or(0);
    if (!previous || *previous < out.rating) prefs.SetInt(LevelStarsKey(level), out.rating);

    // Only the improvement is added: going from 1 star to 3 adds 2, and a 2-star run after a
    // 3-star one adds 0. Replaying a level therefore cannot count its stars twice.
    out.starsAdded = out.rating > out.previousRating ? out.rating - out.previousRating : 0;
    // Builds on the total passed in, not on the stored one, so the caller must pass the current
    // value or the write below replaces it with a stale sum.
    out.currentStars = currentStars + out.starsAdded;
    if (out.currentStars > kMaxStarTotal) out.currentStars = kMaxStarTotal;
    prefs.SetInt(prefkey::kCurrentStars, out.currentStars);
    return out;
}

StartTarget ChooseStartLevel(int maxLevelReached, int storedStars) {
    StartTarget target;
    if (maxLevelReached < kGameSceneCount) {
        target.buildIndex = maxLevelReached;
        // The first level of world 2 (build index 10) and of world 3 (18) wait for their star totals.
        const int world2First = kFirstLevelBuildIndex + kLevelsPerWorld;
        const int world3First = kFirstLevelBuildIndex + 2 * kLevelsPerWorld;
        // Only the two exact entry indexes are held back; index 11 passes whatever the star total.
        // The build index stays set even when the panel is to be shown.
        if ((target.buildIndex == world2First && storedStars < kWorld2Stars) ||
            (target.buildIndex == world3First && storedStars < kWorld3Stars)) {
            target.showLevelPanel = true;
        }
    } else {
        // At kGameSceneCount the index is one past the last scene, so the last one is chosen.
        target.buildIndex = maxLevelReached - 1;
    }
    return target;
}

std::array<bool, kWorldCount> CompletedWorlds(const PrefsStore& prefs) {
    std::array<bool, kWorldCount> done{};
    for (int w = 0; w < kWorldCount; ++w) {
        bool all = true;
        // For w = 1 this covers levels 9 to 16 and stops at the first one without full stars, a
        // missing rating included.
        for (int n = w * kLevelsPerWorld + 1; n <= (w + 1) * kLevelsPerWorld && all; ++n)
            all = ReadRating(prefs, n) == kMaxStars;
        done[static_cast<size_t>(w)] = all;
    }
    return done;
}

}  // namespace velmar
