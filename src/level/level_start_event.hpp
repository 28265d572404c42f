#pragma once
// The signal that a course of the scene (re)starts, so moving level objects and one-way platforms go back
// to their start state. The in-scene level switcher raises it; level objects subscribe while enabled. It
// lives here, with its listeners, so the level objects need nothing from the game flow.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class Engine;

class LevelStartEvent {
public:
    using ListenerId = uint64_t;

    // The one event of the class (InSceneLevelSwitcher::OnLevelStart).
    static LevelStartEvent& Shared();

    // A listener is tied to its owner: once the owner is gone it is skipped and dropped, so a listener of a
    // torn-down scene is never called.
    ListenerId AddListener(Component& a_Owner, std::function<void()> a_Listener);
    void RemoveListener(ListenerId a_Id);
    bool HasListeners() const;
    // In the order they were added; a listener removed by an earlier one in the same call is not called.
    // Given an engine, only the listeners among its objects hear it: one engine's course start is not
    // another's.
    void Invoke(const Engine* a_Engine = nullptr);

private:
    struct Listener {
        ListenerId id;
        Ref<Component> owner;
        std::function<void()> call;
    };
    std::vector<Listener> m_Listeners;
    ListenerId m_NextId = 1;
};

}  // namespace velmar
