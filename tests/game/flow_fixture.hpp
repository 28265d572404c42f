#pragma once
// A headless engine set up as the game runs a level: scene files and templates from content/, an in-memory
// prefs store, the local advert backend, and a build list of menu, results and the flow test course.
#include <cmath>
#include <memory>
#include <string>

#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar::test {

inline constexpr int kCourseIndex = 2;

class FlowWorld {
public:
    explicit FlowWorld(LocalAdvertSettings adSettings = {}) {
        Log::SetEchoToStderr(false);
        Log::Clear();
        SetTemplateDirectory(std::string(VELMAR_CONTENT_DIR) + "/templates");
        UseSceneFiles(engine);
        ui = &UseUi(engine);
        auto store = std::make_unique<MemoryPrefsStore>();
        prefs = store.get();
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
        auto local = std::make_unique<LocalAdvertService>(std::move(adSettings));
        ads = local.get();
        engine.AddService<AdvertService>(std::move(local));
        engine.SetBuildList({{"menu", std::string(VELMAR_FIXTURE_DIR) + "/flow/menu.json"},
                             {"results", std::string(VELMAR_FIXTURE_DIR) + "/flow/results.json"},
                             {"course_flow", std::string(VELMAR_CONTENT_DIR) + "/scenes/course_flow.json"}});
        TimeManager::start = true;
    }

    // Frames at 60 Hz of real time (scaled time follows the time scale).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

    Scene& ActiveScene() { return engine.GetActiveScene(); }
    SceneObject& Object(std::string_view name) {
        SceneObject* o = engine.GetActiveScene().FindObject(name);
        if (!o) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    template <class T>
    T& On(std::string_view name) {
        T* c = Object(name).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(name));
        return *c;
    }

    Engine engine;
    MemoryPrefsStore* prefs = nullptr;
    LocalAdvertService* ads = nullptr;
    UiSystem* ui = nullptr;
};

}  // namespace velmar::test
