#include "route/level_session.hpp"

#include <cstdio>

#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar::route {
namespace {

std::string LastError() {
    for (auto it = Log::Lines().rbegin(); it != Log::Lines().rend(); ++it)
        if (it->level == LogLevel::Error) return it->text;
    return "no reason logged";
}

}  // namespace

LevelSession::LevelSession(std::unique_ptr<InputDevice> device, unsigned long long seed) {
    Log::SetEchoToStderr(false);
    UseSceneFiles(m_Engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    m_Engine.GetRandom().Seed(seed);
    m_Engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    m_Engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    UseUi(m_Engine);
    m_Engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
    std::vector<BuildEntry> build = {{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}};
    for (int i = 1; i <= kLevelCount; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "level%02d", i);
        build.push_back({n, scenes + n + ".json"});
    }
    m_Engine.SetBuildList(build);
}

bool LevelSession::LoadLevel(int level, std::string& error) {
    if (level < 1 || level > kLevelCount) {
        error = "there is no level " + std::to_string(level);
        return false;
    }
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
