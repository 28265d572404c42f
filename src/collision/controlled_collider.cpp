#include "collision/controlled_collider.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void ControlledCollider::SetPosition(Vec3 a_Position) { GetSceneObject().SetPosition(a_Position); }

void ControlledCollider::SetRotation(Quat a_Rotation) { GetSceneObject().SetRotation(a_Rotation); }

void ControlledCollider::Reflect(FieldVisitor& v) {
    // Scene files write the mask as a 32-bit signed number (bit i selects layer i).
    int mask = static_cast<int>(m_LayerMask);
    v.Field("m_LayerMask", mask);
    m_LayerMask = static_cast<LayerMask>(mask);
    v.Field("m_Velocity", m_Velocity);
    v.Field("m_PrevVelocity", m_PrevVelocity);
    v.Field("m_CollisionsActive", m_CollisionsActive);
}

// Abstract, registered so scene files can refer to "the ControlledCollider" of an object.
VELMAR_REGISTER_COMPONENT(ControlledCollider);

}  // namespace velmar
