/*
 * Hands its object and m_Seconds to DestroyAfter once, on the first step; the component itself
 * keeps no countdown.
 */
#include "game/destroy_after_time.hpp"

#include "game/prop_parts.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void DestroyAfterTime::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Seconds", m_Seconds);
}

void DestroyAfterTime::OnFirstStep() { DestroyAfter(*this, GetSceneObject(), m_Seconds); }

VELMAR_REGISTER_COMPONENT(DestroyAfterTime);

}  // namespace velmar
