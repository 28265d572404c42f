/*
 * Wires an engine to in-memory or local services and keeps a plain pointer to each, so a test can
 * set input or read prefs directly while game code reaches the same objects through the engine. A
 * test drives it with Frames or Seconds, which run engine frames and clear the pad's edges after
 * each one. Input set between two calls is therefore seen as an edge by the first frame of the
 * next call only.
 */
#pragma once
// A headless engine set up as the game runs a level: scene files and templates from content/, an in-memory
// prefs store, the local advert backend, and a build list of menu, results and the flow test course.
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_driver.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar::test {

// Zero-based place of course_flow in the build list that FlowWorld sets, after menu (0) and
// results (1); reordering that list means changing this too.
inline constexpr int kCourseIndex = 2;

// A game pad the test holds: axes and buttons it sets between frames, each press and release seen as an
// edge during exactly one frame.
class TestPad final : public InputDevice {
public:
    void SetAxis(const std::string& name, float value) { m_Axes[name] = value; }
    // The held state lasts until Release, the down edge only until EndFrame. Press and Release
    // before the same frame leave both edges set but the button not held.
    void Press(const std::string& name) {
        m_Held.insert(name);
        m_Down.insert(name);
    }
    void Release(const std::string& name) {
        m_Held.erase(name);
        m_Up.insert(name);
    }
    // Must follow the engine frame: clearing the edges earlier would hide them from the game. Axes
    // and held buttons carry over, and the state id changes even if nothing was pressed.
    void EndFrame() {
        ++m_Id;
        m_Down.clear();
        m_Up.clear();
    }

    float GetAxis(std::string_view name) const override {
        auto it = m_Axes.find(std::string(name));
        return it == m_Axes.end() ? 0.0f : it->second;
    }
    bool GetButton(std::string_view name) const override { return m_Held.contains(std::string(name)); }
    bool GetButtonDown(std::string_view name) const override { return m_Down.contains(std::string(name)); }
    bool GetButtonUp(std::string_view name) const override { return m_Up.contains(std::string(name)); }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view) const override { return false; }
    bool GetKeyUp(std::string_view) const override { return false; }
    uint64_t GetStateId() const override { return m_Id; }

private:
    std::map<std::string, float> m_Axes;
    std::set<std::string> m_Held, m_Down, m_Up;
    uint64_t m_Id = 1;
};

class FlowWorld {
public:
    explicit FlowWorld(LocalAdvertSettings adSettings = {}) {
        Log::SetEchoToStderr(false);
        Log::Clear();
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        ui = &UseUi(engine);
        // The raw pointer is taken before the move; moving a unique_ptr leaves the object where it
        // is, so the pointer stays good while the engine keeps the service. The pad and adverts
        // below do the same.
        auto store = std::make_unique<MemoryPrefsStore>();
        prefs = store.get();
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
        auto device = std::make_unique<TestPad>();
        pad = device.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
        auto local = std::make_unique<LocalAdvertService>(std::move(adSettings));
        ads = local.get();
        engine.AddService<AdvertService>(std::move(local));
        engine.SetBuildList({{"menu", std::string(VELMAR_FIXTURE_DIR) + "/flow/menu.json"},
                             {"results", std::string(VELMAR_FIXTURE_DIR) + "/flow/results.json"},
                             {"course_flow", std::string(VELMAR_CONTENT_DIR) + "/scenes/course_flow.json"}});
    }

    // Frames at 60 Hz of real time (scaled time follows the time scale).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60.0);
            pad->EndFrame();
        }
    }
    // Rounds to the nearest frame, so 0.5 s gives 30 frames and 0.005 s gives none; truncating
    // could lose a frame when the product falls just below a whole number.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

    Scene& ActiveScene() { return engine.GetActiveScene(); }
    // Looks in whichever scene is active at the time of the call, and throws with the name instead
    // of handing back null.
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

    // Declared before the driver, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    Engine engine;
    MemoryPrefsStore* prefs = nullptr;
    LocalAdvertService* ads = nullptr;
    UiSystem* ui = nullptr;
    UiDriver driver{engine};
    TestPad* pad = nullptr;
};

}  // namespace velmar::test
