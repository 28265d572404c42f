/*
 * Looks up the preference service on each call; callers must test for null and carry on without
 * storage.
 */
#include "game/game_prefs.hpp"

#include "platform/log.hpp"

namespace velmar {

PrefsStore* FindPrefs(Engine& engine) {
    if (GamePrefs* prefs = engine.GetService<GamePrefs>()) return &prefs->Store();
    Log::ErrorOnce("no-game-prefs", "No preference store is set up: progress and tips are not kept");
    return nullptr;
}

}  // namespace velmar
