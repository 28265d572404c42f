#pragma once
// Listeners called after every jump (dust, sound, camera). A listener tied to a component is skipped once
// that component is gone, so a forgotten removal never calls into a dead object.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class OnJumpEvent {
public:
    using ListenerId = uint64_t;

    ListenerId AddListener(std::function<void()> listener);
    ListenerId AddListener(Component& owner, std::function<void()> listener);
    void RemoveListener(ListenerId id);
    // Live listeners only.
    bool HasListeners() const;
    // In the order they were added.
    void Invoke();

private:
    struct Listener {
        ListenerId id;
        bool owned;
        Ref<Component> owner;
        std::function<void()> call;
    };
    std::vector<Listener> m_Listeners;
    ListenerId m_NextId = 1;
};

}  // namespace velmar
