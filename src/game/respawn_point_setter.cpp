/*
 * Hands this volume's stored course number to the engine's level switcher each time a collider
 * enters; with no switcher present, entering changes nothing.
 */
#include "game/respawn_point_setter.hpp"

#include "game/in_scene_level_switcher.hpp"
#include "platform/registry.hpp"

namespace velmar {

void RespawnPointSetter::OnTriggerEnter(Collider& /*a_Other*/) {
    if (InSceneLevelSwitcher* switcher = InSceneLevelSwitcher::Get(GetEngine())) switcher->SetIndex(m_Index);
}

void RespawnPointSetter::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Index", m_Index);
}

VELMAR_REGISTER_COMPONENT(RespawnPointSetter);

}  // namespace velmar
