#pragma once
// Generational handles: a reference to an object that may die reads as missing, never dangles.
// Each engine keeps its own table, and a handle names the table that issued it (by its place in the
// directory of live tables), so handles of two engines in one process never reach each other's objects,
// and a handle whose engine is gone reads as missing too. A handle stays 8 bytes, as the physics queries'
// hit lists are full of them.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace velmar {

class HandleTable;
class Trackable;

struct Handle {
    // The issuing table's place (top 8 bits; 0 for the null handle) and the slot in that table (low 24 bits;
    // slot 0 is never issued). Plain words, so that a handle copies and clears like any 8 bytes.
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 is never a live generation

    static constexpr uint32_t kIndexBits = 24;
    static constexpr Handle Make(uint32_t table, uint32_t index, uint32_t generation) {
        return {(table << kIndexBits) | index, generation};
    }
    constexpr uint32_t Index() const { return slot & ((1u << kIndexBits) - 1); }
    constexpr uint32_t Table() const { return slot >> kIndexBits; }
    constexpr bool operator==(const Handle&) const = default;
};

static_assert(sizeof(Handle) == 8, "handles fill the physics hit lists: keep them small");

namespace detail {
struct HandleSlot {
    Trackable* target = nullptr;
    uint32_t generation = 0;  // 0 while free
};
// Where each live table keeps its slots, by the table's place (place 0 stays empty: the null handle).
// Engines take a place when they are created and give it back when they go; the slots are the engines'.
// Resolving a handle reads its place here and then its slot, as cheaply as one global table did.
struct HandlePlace {
    const HandleSlot* slots = nullptr;
    uint32_t count = 0;  // 0 for a free place: every handle of it reads as missing
};
inline constexpr size_t kHandlePlaces = 256;
inline HandlePlace g_HandlePlaces[kHandlePlaces] = {};
}  // namespace detail

// The target of a handle of any table, or null when it is null, stale, destroyed or its engine is gone.
inline Trackable* ResolveHandle(Handle h) {
    const detail::HandlePlace& place = detail::g_HandlePlaces[h.Table()];
    if (h.Index() >= place.count) return nullptr;
    const detail::HandleSlot& slot = place.slots[h.Index()];
    return slot.generation == h.generation ? slot.target : nullptr;
}

class HandleTable {
public:
    // Slots per table (the handle's 24-bit index).
    static constexpr uint32_t kMaxSlots = (1u << 24) - 1;
    // Takes a free place (at most 255 engines live at once).
    HandleTable();
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    Handle Acquire(Trackable* target);
    // The slot reads as missing from now on; the object itself may still be alive until it is freed.
    void Invalidate(Handle h);
    // Only this table's handles.
    Trackable* Resolve(Handle h) const { return Issued(h) ? ResolveHandle(h) : nullptr; }
    size_t LiveCount() const { return m_Live; }
    // Whether this table issued the handle (live or not).
    bool Issued(Handle h) const { return h.Table() == m_Place && h.Index() != 0; }

private:
    void Publish();

    uint32_t m_Place = 0;
    // Generations go on from where the place's previous table stopped, so that a handle of a gone engine
    // never matches a slot of the table that took its place.
    uint32_t m_NextGeneration = 1;
    std::vector<detail::HandleSlot> m_Slots;
    std::vector<uint32_t> m_FreeList;
    size_t m_Live = 0;
};

// Base of everything a Ref can point at (scene objects, components, input states). It is reachable through
// Refs once tracked by its engine's table: scenes track their objects and components when they are added.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { InvalidateHandle(); }

    // Enters `table` (once; later calls change nothing).
    void Track(HandleTable& table) {
        if (m_Handle.Table() == 0) m_Handle = table.Acquire(this);
    }
    Handle GetHandle() const { return m_Handle; }
    // False once destroyed, even before the memory is released at the end of the step; false while untracked.
    bool IsAlive() const { return ResolveHandle(m_Handle) == this; }

protected:
    void InvalidateHandle();

private:
    Handle m_Handle;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* target) : m_Handle(target ? static_cast<const Trackable*>(target)->GetHandle() : Handle{}) {}  // NOLINT
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_Handle(other.GetHandle()) {}  // NOLINT(google-explicit-constructor)

    T* Get() const {
        Trackable* t = ResolveHandle(m_Handle);
        return t ? static_cast<T*>(t) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsMissing() const { return Get() == nullptr; }
    void Reset() { m_Handle = {}; }
    Handle GetHandle() const { return m_Handle; }
    // Null refs and refs to destroyed targets are both "missing"; equality compares what was referenced.
    bool operator==(const Ref& o) const { return m_Handle == o.m_Handle; }
    bool operator==(const T* p) const { return Get() == p; }

    // Only for the reflection code, which stores handles into fields of any Ref type.
    void SetHandleUnchecked(Handle h) { m_Handle = h; }

private:
    Handle m_Handle;
};

// Cast a reference down the hierarchy; missing when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace velmar
