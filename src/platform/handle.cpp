#include "platform/handle.hpp"

namespace velmar {

HandleTable::HandleTable() : m_Slots(1) {}  // slot 0 stays null

Handle HandleTable::Acquire(Trackable* target) {
    uint32_t index;
    if (!m_FreeList.empty()) {
        index = m_FreeList.back();
        m_FreeList.pop_back();
    } else {
        index = static_cast<uint32_t>(m_Slots.size());
        m_Slots.push_back({});
    }
    m_Slots[index].target = target;
    ++m_Live;
    return {this, index, m_Slots[index].generation};
}

void HandleTable::Invalidate(Handle h) {
    if (h.table != this || h.index == 0 || h.index >= m_Slots.size()) return;
    Slot& s = m_Slots[h.index];
    if (s.generation != h.generation) return;
    s.target = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    m_FreeList.push_back(h.index);
    --m_Live;
}

Trackable* HandleTable::Resolve(Handle h) const {
    if (h.table != this || h.index == 0 || h.index >= m_Slots.size()) return nullptr;
    const Slot& s = m_Slots[h.index];
    return s.generation == h.generation ? s.target : nullptr;
}

}  // namespace velmar
