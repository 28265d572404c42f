/*
 * Issues and retires the handles of each engine's table. A table claims a free place on
 * construction and publishes its slot array there, which is what ResolveHandle reads; Acquire and
 * Invalidate then change the slots in place. The directory is shared by all tables in the process
 * and takes no lock.
 */
#include "platform/handle.hpp"

#include <cstdio>
#include <cstdlib>

namespace velmar {
namespace {

// The table at each place, and where a place's generations go on from once its table is gone.
HandleTable* g_Tables[detail::kHandlePlaces] = {};
uint32_t g_PlaceGenerations[detail::kHandlePlaces] = {};

[[noreturn]] void OutOfHandles(const char* what) {
    std::fprintf(stderr, "velmar: %s\n", what);
    std::abort();
}

}  // namespace

// An untracked object holds the null handle, whose place 0 is never filled, so nothing happens.
void Trackable::InvalidateHandle() {
    if (HandleTable* table = g_Tables[m_Handle.Table()]) table->Invalidate(m_Handle);
}

HandleTable::HandleTable() : m_Slots(1) {  // slot 0 stays free: no handle names it
    for (uint32_t place = 1; place < detail::kHandlePlaces; ++place) {
        if (g_Tables[place]) continue;
        g_Tables[place] = this;
        m_Place = place;
        m_NextGeneration = g_PlaceGenerations[place] + 1;
        if (m_NextGeneration == 0) m_NextGeneration = 1;
        Publish();
        return;
    }
    OutOfHandles("more than 255 engines at once: no handle table is free");
}

HandleTable::~HandleTable() {
    g_Tables[m_Place] = nullptr;
    detail::g_HandlePlaces[m_Place] = {};
    g_PlaceGenerations[m_Place] = m_NextGeneration;
}

// Must run whenever m_Slots grows, since push_back may move the array and leave the published
// pointer dangling.
void HandleTable::Publish() {
    detail::g_HandlePlaces[m_Place] = {m_Slots.data(), static_cast<uint32_t>(m_Slots.size())};
}

Handle HandleTable::Acquire(Trackable* target) {
    uint32_t index;
    if (!m_FreeList.empty()) {
        index = m_FreeList.back();
        m_FreeList.pop_back();
    } else {
        // Size counts the unused slot 0, so at 16777215 the last index that fits 24 bits is still
        // issued.
        if (m_Slots.size() > kMaxSlots)
            OutOfHandles("more than 16777215 objects and components in one engine");
        index = static_cast<uint32_t>(m_Slots.size());
        m_Slots.push_back({});
        Publish();
    }
    detail::HandleSlot& s = m_Slots[index];
    s.target = target;
    s.generation = m_NextGeneration++;
    // On wrapping, 0 is skipped because it marks a free slot.
    if (m_NextGeneration == 0) m_NextGeneration = 1;
    ++m_Live;
    return Handle::Make(m_Place, index, s.generation);
}

void HandleTable::Invalidate(Handle h) {
    if (!Issued(h) || h.Index() >= m_Slots.size()) return;
    detail::HandleSlot& s = m_Slots[h.Index()];
    // A stale handle, whose slot was freed or reused, must not retire the slot's present owner or
    // free the slot twice.
    if (s.generation != h.generation) return;
    s.target = nullptr;
    s.generation = 0;
    m_FreeList.push_back(h.Index());
    --m_Live;
}

}  // namespace velmar
