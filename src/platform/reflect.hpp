#pragma once
// Field reflection: a component lists its data fields once, and the same list drives loading from
// scene files, copying templates and writing reports. Field initialisers are the defaults.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class SceneObject;
class Component;

// Defined with the scene graph: the first component of type T on an object.
template <class T>
Trackable* FindComponentForRef(SceneObject& object);

// A reference field: where to store the handle and how to find the target on a referenced object.
struct RefField {
    Handle* handle = nullptr;
    bool toComponent = false;
    // For component references: the target's component of the field's type, or null.
    Trackable* (*findOnObject)(SceneObject&) = nullptr;
    // For component references: whether a given component fits the field's type.
    bool (*accepts)(Component&) = nullptr;
};

class FieldVisitor;

struct StructField {
    void* target = nullptr;
    void (*reflect)(void* target, FieldVisitor& v) = nullptr;
};

struct ArrayField {
    void* target = nullptr;
    size_t (*size)(void* target) = nullptr;
    void (*resize)(void* target, size_t n) = nullptr;
    // Visits element i as a field with an empty name.
    void (*visitElement)(void* target, size_t i, FieldVisitor& v) = nullptr;
};

// Enumerations name their values with an ADL-found function: `std::span<const std::string_view> EnumNames(E)`.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) { t.Reflect(v); };

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(std::string_view name, bool& v) = 0;
    virtual void Visit(std::string_view name, int& v) = 0;
    virtual void Visit(std::string_view name, float& v) = 0;
    virtual void Visit(std::string_view name, double& v) = 0;
    virtual void Visit(std::string_view name, std::string& v) = 0;
    virtual void Visit(std::string_view name, Vec2& v) = 0;
    virtual void Visit(std::string_view name, Vec3& v) = 0;
    virtual void Visit(std::string_view name, Quat& v) = 0;
    virtual void Visit(std::string_view name, Color& v) = 0;
    virtual void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) = 0;
    virtual void VisitRef(std::string_view name, RefField ref) = 0;
    virtual void VisitStruct(std::string_view name, StructField s) = 0;
    virtual void VisitArray(std::string_view name, ArrayField a) = 0;

    // The one entry point components use: v.Field("m_JumpVelocity", m_JumpVelocity).
    template <class T>
    void Field(std::string_view name, T& value);
};

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> ||
                  std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> || std::is_same_v<T, Color>) {
        Visit(name, value);
    } else if constexpr (NamedEnum<T>) {
        int raw = static_cast<int>(value);
        VisitEnum(name, raw, EnumNames(value));
        value = static_cast<T>(raw);
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        RefField field;
        // Written through the Ref's own storage: Ref<T> is exactly one Handle.
        static_assert(sizeof(Ref<Target>) == sizeof(Handle));
        field.handle = reinterpret_cast<Handle*>(&value);
        if constexpr (std::is_base_of_v<Component, Target>) {
            field.toComponent = true;
            field.findOnObject = [](SceneObject& o) -> Trackable* { return FindComponentForRef<Target>(o); };
            // Ref<Component> (any component, as UI listeners hold) accepts every component.
            if constexpr (std::is_same_v<Target, Component>) {
                field.accepts = [](Component&) { return true; };
            } else {
                field.accepts = [](Component& c) { return dynamic_cast<Target*>(&c) != nullptr; };
            }
        }
        VisitRef(name, field);
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        ArrayField a;
        a.target = &value;
        a.size = [](void* t) { return static_cast<T*>(t)->size(); };
        a.resize = [](void* t, size_t n) { static_cast<T*>(t)->resize(n); };
        a.visitElement = [](void* t, size_t i, FieldVisitor& v) {
            if constexpr (std::is_same_v<E, bool>) {
                bool b = (*static_cast<T*>(t))[i];
                v.Field("", b);
                (*static_cast<T*>(t))[i] = b;
            } else {
                v.Field("", (*static_cast<T*>(t))[i]);
            }
        };
        VisitArray(name, a);
    } else if constexpr (Reflectable<T>) {
        StructField s;
        s.target = &value;
        s.reflect = [](void* t, FieldVisitor& v) { static_cast<T*>(t)->Reflect(v); };
        VisitStruct(name, s);
    } else {
        static_assert(sizeof(T) == 0, "field type is not reflectable");
    }
}

}  // namespace velmar
