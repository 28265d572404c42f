#pragma once
// Generational handles: a reference to an object that may die reads as missing, never dangles.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace velmar {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation: a default Handle is null.
    constexpr bool operator==(const Handle&) const = default;
};

class Trackable;

// One process-wide table: objects that survive scene loads keep their handles.
class HandleTable {
public:
    static Handle Acquire(Trackable* target);
    // The slot reads as missing from now on; the object itself may still be alive until it is freed.
    static void Invalidate(Handle h);
    static Trackable* Resolve(Handle h);
    static size_t LiveCount();
};

// Base of everything a Ref can point at (scene objects and components).
class Trackable {
public:
    Trackable() : m_Handle(HandleTable::Acquire(this)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { HandleTable::Invalidate(m_Handle); }

    Handle GetHandle() const { return m_Handle; }
    // False once destroyed, even before the memory is released at the end of the step.
    bool IsAlive() const { return HandleTable::Resolve(m_Handle) == this; }

protected:
    void InvalidateHandle() { HandleTable::Invalidate(m_Handle); }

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
        Trackable* t = HandleTable::Resolve(m_Handle);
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
