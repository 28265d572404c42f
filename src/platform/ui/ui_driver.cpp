/*
 * Plays a finger for the UI by building touch events and handing them straight to
 * UiSystem::HandleEvent. All pointer calls end in SendTouch, so presses, taps and drags take the
 * same route. ClickButton first looks the control up in the active scene and checks that a tap at
 * its centre would reach it, then sends that tap. Drag also runs engine frames between its moves,
 * so code that works per frame sees the motion.
 */
#include "platform/ui/ui_driver.hpp"

#include <algorithm>
#include <string>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

// Pointer id the click helper uses, apart from the ids tests pass.
constexpr int64_t kClickHelperPointer = 1 << 20;

}  // namespace

// Callers must handle null; the error is logged once, so a long run without a UI does not flood
// the log.
UiSystem* UiDriver::Ui() const {
    UiSystem* ui = UiSystem::Find(m_Engine);
    if (!ui) Log::ErrorOnce("ui-driver:no-ui", "UI driver: the engine has no UI service (call UseUi first)");
    return ui;
}

// Takes the first active match that has a RectTransform and passes over matches without one. On
// failure, out is left untouched.
bool UiDriver::ScreenCenterOf(std::string_view objectName, Vec2& out) const {
    for (SceneObject* o : m_Engine.GetActiveScene().GetObjects()) {
        if (o->GetName() != objectName || !o->IsActiveInHierarchy()) continue;
        if (const RectTransform* rt = o->GetComponent<RectTransform>()) {
            const ScreenRect r = rt->GetScreenRect();
            out = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            return true;
        }
    }
    return false;
}

// True means the tap was sent. Each refusal logs its own reason.
bool UiDriver::ClickButton(std::string_view objectName) {
    UiSystem* ui = Ui();
    if (!ui) return false;
    const std::string name(objectName);
    SceneObject* target = nullptr;
    for (SceneObject* o : m_Engine.GetActiveScene().GetObjects()) {
        if (o->GetName() == objectName && o->IsActiveInHierarchy() && o->GetComponent<Selectable>()) {
            target = o;
            break;
        }
    }
    if (!target) {
        Log::Error("UI click: no active button or toggle named \"" + name + "\"");
        return false;
    }
    const Selectable* control = target->GetComponent<Selectable>();
    if (!control->IsInteractable()) {
        Log::Error("UI click: \"" + name + "\" is not interactable");
        return false;
    }
    Vec2 center;
    if (!ScreenCenterOf(objectName, center)) {
        Log::Error("UI click: \"" + name + "\" has no RectTransform");
        return false;
    }
    // The tap goes to whatever lies on top at that point, so a covered control would silently pass
    // the click to something else. The raycast is there to name the cover in the error.
    if (ui->PressTargetAt(center) != target) {
        SceneObject* hit = ui->Raycast(center);
        Log::Error("UI click: \"" + name + "\" is covered at its centre by " +
                   (hit ? "\"" + hit->GetName() + "\"" : std::string("nothing that takes presses")));
        return false;
    }
    Tap(center, kClickHelperPointer);
    return true;
}

void UiDriver::SendTouch(DeviceEventType type, Vec2 p, int64_t id) {
    UiSystem* ui = Ui();
    if (!ui) return;
    DeviceEvent e;
    e.type = type;
    e.pointer = PointerKind::Touch;
    e.pointerId = id;
    e.x = p.x;
    e.y = p.y;
    ui->HandleEvent(e);
}

void UiDriver::PointerDown(Vec2 p, int64_t id) { SendTouch(DeviceEventType::PointerDown, p, id); }
void UiDriver::PointerMove(Vec2 p, int64_t id) { SendTouch(DeviceEventType::PointerMove, p, id); }
void UiDriver::PointerUp(Vec2 p, int64_t id) { SendTouch(DeviceEventType::PointerUp, p, id); }

void UiDriver::Tap(Vec2 p, int64_t id) {
    PointerDown(p, id);
    PointerUp(p, id);
}

void UiDriver::Drag(Vec2 from, Vec2 to, int moves, double frameSeconds, int64_t pointerId) {
    // At least one move, which also keeps the division below from dividing by zero.
    moves = std::max(moves, 1);
    PointerDown(from, pointerId);
    for (int i = 1; i <= moves; ++i) {
        // Ends at exactly 1: from 0 to 100 in 10 moves visits 10, 20 and so on up to 100.
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        PointerMove(from + (to - from) * t, pointerId);
        // Skipped inside the engine loop, where a frame is already running. The frame comes while
        // the pointer is still down, so a ScrollView can measure its velocity.
        if (!m_Engine.IsInLoop() && frameSeconds > 0.0) m_Engine.RunFrame(frameSeconds);
    }
    // No frame follows the release; a caller that wants to see the glide must run more.
    PointerUp(to, pointerId);
}

}  // namespace velmar
