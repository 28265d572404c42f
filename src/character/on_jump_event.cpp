/*
 * Keeps jump listeners in a list, each with its own id and optionally an owning component. Invoke
 * first drops entries whose owner is gone, then calls a copy of the rest.
 */
#include "character/on_jump_event.hpp"

#include <algorithm>

namespace velmar {

OnJumpEvent::ListenerId OnJumpEvent::AddListener(std::function<void()> listener) {
    // Ids count up from 1 and are not reused after a removal.
    m_Listeners.push_back({m_NextId, false, {}, std::move(listener)});
    return m_NextId++;
}

OnJumpEvent::ListenerId OnJumpEvent::AddListener(Component& owner, std::function<void()> listener) {
    m_Listeners.push_back({m_NextId, true, Ref<Component>(&owner), std::move(listener)});
    return m_NextId++;
}

void OnJumpEvent::RemoveListener(ListenerId id) {
    std::erase_if(m_Listeners, [id](const Listener& l) { return l.id == id; });
}

bool OnJumpEvent::HasListeners() const {
    return std::any_of(m_Listeners.begin(), m_Listeners.end(),
                       [](const Listener& l) { return !l.owned || !l.owner.IsMissing(); });
}

void OnJumpEvent::Invoke() {
    std::erase_if(m_Listeners, [](const Listener& l) { return l.owned && l.owner.IsMissing(); });
    // A listener may add or remove listeners: call a snapshot.
    const std::vector<Listener> snapshot = m_Listeners;
    for (const Listener& l : snapshot) {
        // An earlier listener in this round may have destroyed the owner after the purge above.
        if (l.owned && l.owner.IsMissing()) continue;
        l.call();
    }
}

}  // namespace velmar
