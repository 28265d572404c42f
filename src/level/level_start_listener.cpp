#include "level/level_start_listener.hpp"

#include <vector>

namespace velmar {

void RaiseLevelStart(Scene& a_Scene) {
    // Gathered first: a listener's reset may add or switch off components.
    std::vector<Ref<Component>> listeners;
    for (LevelStartListener* l : a_Scene.FindComponents<LevelStartListener>()) {
        if (auto* c = dynamic_cast<Component*>(l); c && c->IsActiveAndEnabled()) listeners.emplace_back(c);
    }
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled()) dynamic_cast<LevelStartListener*>(c)->ResetStart();
    }
}

}  // namespace velmar
