/*
 * Advances m_Time by scaled fixed steps, reads the curve there and sets the object's local
 * rotation from the value.
 */
#include "level/balancer.hpp"

#include "level/mover_pose.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void Balancer::OnFixedStep() {
    m_Time += GetEngine().GetClock().GetFixedStepF() * m_MovementSpeed;
    const float c = m_RotationCurve.Evaluate(m_Time);
    // With m_MaxAngle 30, a curve value of 0.75 gives 2 * 0.75 * 30 - 30 = 15 degrees.
    SetMoverLocalRotation(GetSceneObject(),
                          Quat::AngleAxis(2.0f * c * m_MaxAngle - m_MaxAngle, Vec3::Forward()));
}

void Balancer::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_MovementSpeed", m_MovementSpeed);
    v.Field("m_MaxAngle", m_MaxAngle);
    v.Field("m_RotationCurve", m_RotationCurve);
    v.Field("m_Time", m_Time);
}

VELMAR_REGISTER_COMPONENT(Balancer);

}  // namespace velmar
