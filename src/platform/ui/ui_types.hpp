#pragma once
// Plain types shared by the UI components and the event system: canvas rectangles, pointer events,
// the handler interfaces components implement, and listeners wired from scene data.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class SceneObject;

// A rectangle in canvas units: origin at the bottom-left of the canvas, y grows upward.
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open on the far edges, so two touching rectangles never both contain a point.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    constexpr bool operator==(const UiRect&) const = default;
};

UiRect Intersect(const UiRect& a, const UiRect& b);

// One pointer (mouse or finger) as the handlers see it. Positions are window pixels from the top-left.
struct UiPointerEvent {
    int64_t pointerId = 0;
    bool touch = false;
    Vec2 position;
    Vec2 delta;  // since the previous event of this pointer
    Vec2 pressPosition;
};

// Components on a UI object implement these to receive pointer presses and drags. Drags go to the first
// object, from the pressed one up through its parents, that has a drag handler; every drag handler on that
// object gets the events, in component order.
class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual void OnPointerDown(const UiPointerEvent& /*e*/) {}
    // Always delivered to the object that got the press, wherever the pointer is released.
    virtual void OnPointerUp(const UiPointerEvent& /*e*/) {}
    // Press and release over the same object without a drag in between.
    virtual void OnPointerClick(const UiPointerEvent& /*e*/) {}
};

class UiDragHandler {
public:
    virtual ~UiDragHandler() = default;
    virtual void OnBeginDrag(const UiPointerEvent& /*e*/) {}
    virtual void OnDrag(const UiPointerEvent& /*e*/) {}
    virtual void OnEndDrag(const UiPointerEvent& /*e*/) {}
};

// A call wired in scene data: {"target": {"ref": "id", "component": "Type"}, "method": "Name", "argument":
// ""}. The method must be registered with VELMAR_REGISTER_METHOD.
struct UiListener {
    Ref<Component> target;
    std::string method;
    std::string argument;

    void Reflect(FieldVisitor& v) {
        v.Field("target", target);
        v.Field("method", method);
        v.Field("argument", argument);
    }
};

// A listener added from code. It is skipped once its owner is gone, so a callback never outlives the
// component whose state it captures.
struct UiCallback {
    Ref<Component> owner;
    std::function<void()> call;
};

// Reports listeners whose target is missing or lacks the method, naming the object and field. Returns
// true when every listener can be called.
bool ValidateListeners(const std::vector<UiListener>& listeners, const SceneObject& owner,
                       std::string_view component, std::string_view field);
// Calls the listeners in order; `dynamicArgument` replaces an empty argument (a toggle passes its state).
// Missing targets are reported once, unless `quiet` (releases sent while a scene is torn down).
void InvokeListeners(const std::vector<UiListener>& listeners, const SceneObject& owner,
                     std::string_view field, std::string_view dynamicArgument = {}, bool quiet = false);
void InvokeCallbacks(const std::vector<UiCallback>& callbacks);

}  // namespace velmar
