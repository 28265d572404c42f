#pragma once
// Generational handles: a reference to an object that may die reads as missing, never dangles.
// Each engine keeps its own table; a handle names the table it was issued by, so handles of two engines in
// one process never reach each other's objects. A handle must not be resolved after its engine is gone.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace velmar {

class HandleTable;
class Trackable;

struct Handle {
    HandleTable* table = nullptr;  // null: the null handle
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation
    constexpr bool operator==(const Handle&) const = default;
};

class HandleTable {
public:
    HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    Handle Acquire(Trackable* target);
    // The slot reads as missing from now on; the object itself may still be alive until it is freed.
    void Invalidate(Handle h);
    Trackable* Resolve(Handle h) const;
    size_t LiveCount() const { return m_Live; }

private:
    struct Slot {
        Trackable* target = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> m_Slots;
    std::vector<uint32_t> m_FreeList;
    size_t m_Live = 0;
};

// The target of a handle of any table, or null when it is null, stale or destroyed.
inline Trackable* ResolveHandle(Handle h) { return h.table ? h.table->Resolve(h) : nullptr; }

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
        if (!m_Handle.table) m_Handle = table.Acquire(this);
    }
    Handle GetHandle() const { return m_Handle; }
    // False once destroyed, even before the memory is released at the end of the step; false while untracked.
    bool IsAlive() const { return ResolveHandle(m_Handle) == this; }

protected:
    void InvalidateHandle() {
        if (m_Handle.table) m_Handle.table->Invalidate(m_Handle);
    }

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
