/*
 * Places the object at its stored start plus a share of m_Offset.
 */
#include "platform/animation/animated_offset.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void AnimatedOffset::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Offset", m_Offset);
}

void AnimatedOffset::OnFirstStep() { m_Start = GetSceneObject().GetLocalPosition(); }

bool AnimatedOffset::SetAnimatedFloat(std::string_view property, float value) {
    if (property != "offset") return false;
    // Computed from m_Start, so repeated calls do not add up; OnFirstStep must have run. Values
    // outside 0 to 1 overshoot.
    GetSceneObject().SetLocalPosition(m_Start + m_Offset * value);
    return true;
}

VELMAR_REGISTER_COMPONENT(AnimatedOffset);

}  // namespace velmar
