#pragma once
// A small UI built in code: one canvas at 1280x720 (one canvas unit per pixel unless a test resizes the
// screen), helpers to add panels, images and buttons, and a probe whose methods scene data can call.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_driver.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {

// Records the calls scene-data listeners make, as "Method:argument".
class UiProbe : public Component {
public:
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    void Record(std::string_view arg) { Calls().push_back("Record:" + std::string(arg)); }
    void Down() { Calls().push_back("Down"); }
    void Up() { Calls().push_back("Up"); }
};

class UiTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
        UiProbe::Calls().clear();
        ui = &UseUi(engine);
        canvasObject = engine.GetActiveScene().CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<RectTransform>();
        probe = engine.GetActiveScene().CreateObject("Probe")->AddComponent<UiProbe>();
    }

    // A rectangle at a fixed point of its parent: `center` in canvas units from the parent's bottom-left.
    SceneObject* AddRect(const std::string& name, SceneObject* parent, Vec2 center, Vec2 size) {
        SceneObject* o = engine.GetActiveScene().CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->m_AnchoredPosition = center;
        rt->m_SizeDelta = size;
        return o;
    }
    SceneObject* AddImage(const std::string& name, SceneObject* parent, Vec2 center, Vec2 size) {
        SceneObject* o = AddRect(name, parent, center, size);
        o->AddComponent<UiImage>();
        return o;
    }
    Button* AddButton(const std::string& name, SceneObject* parent, Vec2 center, Vec2 size = {100, 50}) {
        return AddImage(name, parent, center, size)->AddComponent<Button>();
    }
    static UiListener Call(Component* target, std::string method, std::string argument = {}) {
        return {Ref<Component>(target), std::move(method), std::move(argument)};
    }
    // Canvas units (y up) to window pixels (y down) on the default 720-pixel-high screen.
    static Vec2 Screen(Vec2 canvasPoint) { return {canvasPoint.x, 720.0f - canvasPoint.y}; }

    Engine engine;
    UiSystem* ui = nullptr;
    UiDriver driver{engine};
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    UiProbe* probe = nullptr;
};

}  // namespace velmar
