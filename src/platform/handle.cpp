/*
 * Hands out index-and-generation handles from one table shared by the process and turns them back
 * into pointers. Releasing a slot bumps its generation before the slot is reused, so older handles
 * to it resolve to null.
 */
#include "platform/handle.hpp"

namespace velmar {
namespace {

struct Slot {
    Trackable* target = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays null
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

Table& Get() {
    static Table table;
    return table;
}

}  // namespace

Handle HandleTable::Acquire(Trackable* target) {
    Table& t = Get();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].target = target;
    ++t.live;
    return {index, t.slots[index].generation};
}

void HandleTable::Invalidate(Handle h) {
    Table& t = Get();
    if (h.index == 0 || h.index >= t.slots.size()) return;
    Slot& s = t.slots[h.index];
    // A repeated Invalidate stops here, so a slot is not queued for reuse twice.
    if (s.generation != h.generation) return;
    s.target = nullptr;
    ++s.generation;
    // On wraparound 0 is skipped, because a default Handle carries generation 0.
    if (s.generation == 0) s.generation = 1;
    t.freeList.push_back(h.index);
    --t.live;
}

Trackable* HandleTable::Resolve(Handle h) {
    Table& t = Get();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.target : nullptr;
}

size_t HandleTable::LiveCount() { return Get().live; }

}  // namespace velmar
