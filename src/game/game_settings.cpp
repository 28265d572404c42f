/*
 * Carries the game speed and the ghost switch between the preference store and the engine. Setters
 * store a value, and the speed also goes to the clock at once; readers supply the defaults for
 * absent keys.
 */
#include "game/game_settings.hpp"

#include <algorithm>
#include <string>

#include "game/game_prefs.hpp"
#include "platform/log.hpp"

namespace velmar {

int ReadGameSpeed(const PrefsStore& prefs) {
    // The type is asked for first to tell an absent key, which is normal and silent, from a stored
    // value of the wrong type.
    const std::optional<PrefType> type = prefs.GetType(prefkey::kGameSpeed);
    if (!type) return kMaxGameSpeed;
    const int percent = prefs.GetInt(prefkey::kGameSpeed);
    if (*type != PrefType::Int || percent < kMinGameSpeed || percent > kMaxGameSpeed) {
        Log::ErrorOnce("bad-gameSpeed", std::string("Stored setting \"") + prefkey::kGameSpeed +
                                            "\" is not a percentage from 50 to 100; the game runs at 100 %");
        return kMaxGameSpeed;
    }
    return percent;
}

bool ReadGhostsShown(const PrefsStore& prefs) {
    return !prefs.HasKey(prefkey::kGhosts) || prefs.GetInt(prefkey::kGhosts) != 0;
}

void ApplyGameSpeed(Engine& engine, int percent) {
    engine.GetClock().SetGameSpeed(static_cast<float>(std::clamp(percent, kMinGameSpeed, kMaxGameSpeed)) /
                                   100.0f);
}

void SetGameSpeed(Engine& engine, int percent) {
    // Clamped before storing, so ReadGameSpeed accepts it later: 30 is stored as 50 and runs the
    // clock at 0.5. Without a store the speed still applies.
    percent = std::clamp(percent, kMinGameSpeed, kMaxGameSpeed);
    if (PrefsStore* prefs = FindPrefs(engine)) prefs->SetInt(prefkey::kGameSpeed, percent);
    ApplyGameSpeed(engine, percent);
}

void SetGhostsShown(Engine& engine, bool shown) {
    if (PrefsStore* prefs = FindPrefs(engine)) prefs->SetInt(prefkey::kGhosts, shown ? 1 : 0);
}

}  // namespace velmar
