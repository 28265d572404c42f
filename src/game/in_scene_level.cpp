/*
 * Exposes a course's start point to the field visitor and registers the component type.
 */
#include "game/in_scene_level.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void InSceneLevel::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_StartPoint", m_StartPoint);
}

VELMAR_REGISTER_COMPONENT(InSceneLevel);

}  // namespace velmar
