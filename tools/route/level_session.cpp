/*
 * Keeps one engine set up with the game's services and loads scenes into it by level number or by
 * file path. The constructor must run the setup before either loader is used; the caller then
 * drives the engine itself. A loader that fails returns false and builds its message from the
 * newest error in the log.
 */
#include "route/level_session.hpp"

#include <cstdio>

#include "game/headless_game.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/scene_file.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar::route {
namespace {

// Searches from the end of the log, so the latest error is the one reported.
std::string LastError() {
    for (auto it = Log::Lines().rbegin(); it != Log::Lines().rend(); ++it)
        if (it->level == LogLevel::Error) return it->text;
    return "no reason logged";
}

}  // namespace

LevelSession::LevelSession(std::unique_ptr<InputDevice> device, unsigned long long seed) {
    Log::SetEchoToStderr(false);
    m_Engine.GetRandom().Seed(seed);
    UseHeadlessGame(m_Engine, std::move(device), VELMAR_CONTENT_DIR);
}

bool LevelSession::LoadLevel(int level, std::string& error) {
    if (level < 1 || level > kLevelCount) {
        error = "there is no level " + std::to_string(level);
        return false;
    }
    // Level N is scene N + 1, so level 4 is stored and loaded as 5. Without a prefs store the
    // level is loaded all the same.
    if (PrefsStore* prefs = FindPrefs(m_Engine)) prefs->SetInt(prefkey::kLevelAt, level + 1);
    if (!m_Engine.LoadScene(level + 1)) {
        error = "level " + std::to_string(level) + " does not load: " + LastError();
        return false;
    }
    return true;
}

bool LevelSession::LoadSceneFile(const std::string& path, std::string& error) {
    if (!m_Engine.LoadSceneFile(path)) {
        error = path + " does not load: " + LastError();
        return false;
    }
    return true;
}

}  // namespace velmar::route
