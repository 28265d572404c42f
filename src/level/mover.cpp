/*
 * Each physics step advances a curve clock, samples the curve and places the object along its
 * direction, measured from the position kept at creation or from where it stands now.
 */
#include "level/mover.hpp"

#include "level/mover_pose.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void Mover::OnCreate() { m_StartPosition = GetSceneObject().GetLocalPosition(); }

void Mover::OnFixedStep() {
    SceneObject& object = GetSceneObject();
    m_Time += GetEngine().GetClock().GetFixedStepF() * m_MovementSpeed;
    const float c = m_MoveCurve.Evaluate(m_Time);
    Vec3 d = m_Direction.Normalized();
    if (m_MoveAlignedToRotation) d = object.GetLocalRotation() * d;
    const Vec3 base = b_startPosition ? m_StartPosition : object.GetLocalPosition();
    // Maps curve values 0 to 1 onto -m_MaxDistance to +m_MaxDistance: with a distance of 3, a
    // value of 0.75 gives 2 * 0.75 * 3 - 3 = 1.5 units along d.
    SetMoverLocalPosition(object, base + d.Normalized() * (2.0f * c * m_MaxDistance - m_MaxDistance));
}

void Mover::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_MovementSpeed", m_MovementSpeed);
    v.Field("m_MaxDistance", m_MaxDistance);
    v.Field("m_Direction", m_Direction);
    v.Field("m_MoveCurve", m_MoveCurve);
    v.Field("m_MoveAlignedToRotation", m_MoveAlignedToRotation);
    v.Field("b_startPosition", b_startPosition);
    v.Field("m_Time", m_Time);
}

VELMAR_REGISTER_COMPONENT(Mover);

}  // namespace velmar
