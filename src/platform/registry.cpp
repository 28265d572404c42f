/*
 * Keeps one process-wide table of component types, owned by name and indexed a second time by C++
 * type. Registration fills an entry through Add, and method registration then looks that entry up
 * by type, so a component must be registered before its methods. Lookups by name serve creation
 * from data, while lookups by type serve live components, including calls by method name.
 */
#include "platform/registry.hpp"

#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace velmar {

ComponentRegistry& ComponentRegistry::Get() {
    // Built on first call, so registrations run by static initialisers in other source files work
    // in whatever order they start.
    static ComponentRegistry registry;
    return registry;
}

ComponentTypeInfo& ComponentRegistry::Add(std::string_view name, std::type_index type) {
    auto& slot = m_ByName[std::string(name)];
    // A repeated name reuses its entry, so pointers held in m_ByType stay valid and methods
    // already registered are kept.
    if (!slot) slot = std::make_unique<ComponentTypeInfo>();
    slot->name = std::string(name);
    slot->type = type;
    m_ByType[type] = slot.get();
    return *slot;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second.get();
}

const ComponentTypeInfo* ComponentRegistry::FindByType(std::type_index type) const {
    auto it = m_ByType.find(type);
    return it == m_ByType.end() ? nullptr : it->second;
}

ComponentTypeInfo* ComponentRegistry::FindByType(std::type_index type) {
    auto it = m_ByType.find(type);
    return it == m_ByType.end() ? nullptr : it->second;
}

std::string_view ComponentRegistry::NameOf(const Component& c) const {
    // typeid on a polymorphic reference yields the dynamic type, so a derived component held as
    // Component& is still found. The returned view points into the registry's entry.
    const ComponentTypeInfo* info = FindByType(typeid(c));
    return info ? std::string_view(info->name) : std::string_view();
}

bool ComponentRegistry::Invoke(Component& c, std::string_view method, std::string_view arg) const {
    // The exact type is tried first, so its own registration of a method wins over one made for a
    // base class.
    const ComponentTypeInfo* info = FindByType(typeid(c));
    if (info) {
        auto it = info->methods.find(method);
        if (it != info->methods.end()) {
            it->second(c, arg);
            return true;
        }
    }
    // Methods registered on a base class are found through a dynamic type check of each registration.
    for (const auto& [name, other] : m_ByName) {
        auto it = other->methods.find(method);
        // The instance check must pass before the call, since the stored wrapper casts with
        // static_cast. If several registrations fit, the first in name order is called.
        if (it == other->methods.end() || !other->isInstance || !other->isInstance(c)) continue;
        it->second(c, arg);
        return true;
    }
    Log::Error("Component \"" + std::string(NameOf(c)) + "\" on \"" + c.GetSceneObject().GetName() +
               "\" has no method \"" + std::string(method) + "\"");
    return false;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : m_ByName) out.push_back(name);
    return out;
}

}  // namespace velmar
