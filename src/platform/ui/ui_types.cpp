/*
 * Provides the rectangle overlap and the listener calls that UI components share.
 * ValidateListeners checks wired listeners against the component registry and logs the faults,
 * while InvokeListeners resolves each target again when it runs, so it doesn't depend on an
 * earlier validation. Both invoke functions work on a copy of the list, since a call may change
 * the original.
 */
#include "platform/ui/ui_types.hpp"

#include <algorithm>

#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

// Rectangles that don't overlap give zero width or height, never a negative size: x spans 0 to 10
// and 20 to 25 give x 20, width 0. Contains is then false for every point.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {

// Looks at the component's exact type first, then at each registered type it is an instance of, so
// a method registered on a base type counts for derived components too.
bool HasMethod(const Component& c, std::string_view method) {
    const ComponentRegistry& registry = ComponentRegistry::Get();
    if (const ComponentTypeInfo* own = registry.FindByType(typeid(c))) {
        if (own->methods.find(method) != own->methods.end()) return true;
    }
    for (const std::string& name : registry.Names()) {
        const ComponentTypeInfo* info = registry.Find(name);
        if (info && info->isInstance && info->isInstance(c) &&
            info->methods.find(method) != info->methods.end()) {
            return true;
        }
    }
    return false;
}

// Builds the prefix of a log message, such as Toggle on "Sound": m_OnChange[0], where the index is
// the listener's place in the list.
std::string Where(const SceneObject& owner, std::string_view component, std::string_view field, size_t i) {
    return std::string(component) + " on \"" + owner.GetName() + "\": " + std::string(field) + "[" +
           std::to_string(i) + "]";
}

}  // namespace

bool ValidateListeners(const std::vector<UiListener>& listeners, const SceneObject& owner,
                       std::string_view component, std::string_view field) {
    bool ok = true;
    // Carries on after a failure so one pass reports every bad listener; an empty list is valid.
    for (size_t i = 0; i < listeners.size(); ++i) {
        const UiListener& l = listeners[i];
        Component* target = l.target.Get();
        if (!target) {
            Log::Error(Where(owner, component, field, i) + " has no target");
            ok = false;
        } else if (l.method.empty() || !HasMethod(*target, l.method)) {
            Log::Error(Where(owner, component, field, i) + ": component \"" +
                       std::string(ComponentRegistry::Get().NameOf(*target)) + "\" on \"" +
                       target->GetSceneObject().GetName() + "\" has no method \"" + l.method + "\"");
            ok = false;
        }
    }
    return ok;
}

void InvokeListeners(const std::vector<UiListener>& listeners, const SceneObject& owner,
                     std::string_view field, std::string_view dynamicArgument, bool quiet) {
    // A listener may change the list (or destroy its owner): call a copy.
    const std::vector<UiListener> calls = listeners;
    for (size_t i = 0; i < calls.size(); ++i) {
        const UiListener& l = calls[i];
        // Resolved just before its own call, because an earlier listener may have destroyed this
        // target.
        Component* target = l.target.Get();
        if (!target) {
            if (quiet) continue;
            // The key has no index, so several missing targets in the same field share one report.
            Log::ErrorOnce("ui-listener-missing:" + owner.GetName() + ":" + std::string(field),
                           "\"" + owner.GetName() + "\": " + std::string(field) + "[" + std::to_string(i) +
                               "] target is missing");
            continue;
        }
        // The listener's own argument wins: "5" stays "5" even when a toggle passes its state. The
        // view points into the copied list, so it stays valid if the call changes the original.
        const std::string_view arg = l.argument.empty() ? dynamicArgument : std::string_view(l.argument);
        ComponentRegistry::Get().Invoke(*target, l.method, arg);
    }
}

void InvokeCallbacks(const std::vector<UiCallback>& callbacks) {
    const std::vector<UiCallback> calls = callbacks;
    for (const UiCallback& c : calls) {
        // The owner is tested right before each call, since an earlier callback may have removed
        // it; an empty std::function would throw if called.
        if (c.owner && c.call) c.call();
    }
}

}  // namespace velmar
