/*
 * Keeps callbacks tied to owning components and calls them in the order they were added. Ids only
 * count up, so Invoke can take a list of them first and look each one up again just before its
 * call, whatever earlier callbacks did to the list.
 */
#include "level/level_start_event.hpp"

#include <algorithm>

namespace velmar {

LevelStartEvent& LevelStartEvent::Shared() {
    static LevelStartEvent event;
    return event;
}

LevelStartEvent::ListenerId LevelStartEvent::AddListener(Component& a_Owner,
                                                         std::function<void()> a_Listener) {
    std::erase_if(m_Listeners, [](const Listener& l) { return l.owner.IsMissing(); });
    m_Listeners.push_back({m_NextId, Ref<Component>(&a_Owner), std::move(a_Listener)});
    return m_NextId++;
}

void LevelStartEvent::RemoveListener(ListenerId a_Id) {
    std::erase_if(m_Listeners, [a_Id](const Listener& l) { return l.id == a_Id; });
}

bool LevelStartEvent::HasListeners() const {
    return std::any_of(m_Listeners.begin(), m_Listeners.end(),
                       [](const Listener& l) { return !l.owner.IsMissing(); });
}

void LevelStartEvent::Invoke(const Engine* a_Engine) {
    std::erase_if(m_Listeners, [](const Listener& l) { return l.owner.IsMissing(); });
    // Listeners may subscribe or unsubscribe while being called: walk the ids as they were.
    std::vector<ListenerId> ids;
    ids.reserve(m_Listeners.size());
    for (const Listener& l : m_Listeners) ids.push_back(l.id);
    // A listener added during this loop is not among the ids and waits for the next Invoke.
    for (ListenerId id : ids) {
        auto it = std::find_if(m_Listeners.begin(), m_Listeners.end(),
                               [id](const Listener& l) { return l.id == id; });
        if (it == m_Listeners.end() || it->owner.IsMissing()) continue;
        if (a_Engine && &it->owner->GetEngine() != a_Engine) continue;
        // The copy keeps the function alive while it runs, since the callback may remove its own
        // entry or make the vector reallocate.
        const std::function<void()> call = it->call;
        call();
    }
}

}  // namespace velmar
