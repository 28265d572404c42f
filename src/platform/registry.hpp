#pragma once
// The component registry maps type names (as scene files write them) to factories, and names methods
// that scene data can call (button click listeners, animation events).
//
//   class Door : public Component { public: void Open(); void Reflect(FieldVisitor& v) override; ... };
//   VELMAR_REGISTER_COMPONENT(Door);                    // in door.cpp
//   VELMAR_REGISTER_METHOD(Door, Open);                 // callable by name from scene data
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/component.hpp"

namespace velmar {

struct ComponentTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    bool (*isInstance)(const Component&) = nullptr;
    // Methods callable from data; the argument is the listener's string argument (often empty).
    std::map<std::string, std::function<void(Component&, std::string_view)>, std::less<>> methods;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <class T>
    bool Register(std::string_view name) {
        ComponentTypeInfo& info = Add(name, typeid(T));
        if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::make_unique<T>(); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return true;
    }
    template <class T>
    bool RegisterMethod(std::string_view method, std::function<void(T&, std::string_view)> fn) {
        ComponentTypeInfo* info = FindByType(typeid(T));
        if (!info) return false;
        info->methods[std::string(method)] = [fn](Component& c, std::string_view arg) {
            fn(static_cast<T&>(c), arg);
        };
        return true;
    }

    const ComponentTypeInfo* Find(std::string_view name) const;
    const ComponentTypeInfo* FindByType(std::type_index type) const;
    ComponentTypeInfo* FindByType(std::type_index type);
    // The registered name of a live component's dynamic type, or "" when unregistered.
    std::string_view NameOf(const Component& c) const;
    // Calls a registered method on a component (searching base types' registrations too via the name map).
    // Returns false, with an error line, when the component's type has no such method.
    bool Invoke(Component& c, std::string_view method, std::string_view arg = {}) const;
    std::vector<std::string> Names() const;

private:
    ComponentTypeInfo& Add(std::string_view name, std::type_index type);
    std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> m_ByName;
    std::map<std::type_index, ComponentTypeInfo*> m_ByType;
};

}  // namespace velmar

#define VELMAR_REGISTER_COMPONENT(Type)                                                            \
    namespace {                                                                                    \
    [[maybe_unused]] const bool velmar_registered_##Type =                                         \
        ::velmar::ComponentRegistry::Get().Register<Type>(#Type);                                   \
    }

namespace velmar::detail {
// A function template, so that only the branch matching the method's signature is compiled.
template <class T, auto Method>
void CallRegisteredMethod(T& c, [[maybe_unused]] std::string_view arg) {
    if constexpr (std::is_invocable_v<decltype(Method), T&, std::string_view>)
        (c.*Method)(arg);
    else
        (c.*Method)();
}
}  // namespace velmar::detail

// Registers a method with no argument, or one taking std::string_view.
#define VELMAR_REGISTER_METHOD(Type, Method)                                        \
    namespace {                                                                     \
    [[maybe_unused]] const bool velmar_method_##Type##_##Method =                   \
        ::velmar::ComponentRegistry::Get().RegisterMethod<Type>(                    \
            #Method, &::velmar::detail::CallRegisteredMethod<Type, &Type::Method>); \
    }
