#include "character/hover_character_controller.hpp"

#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void HoverCharacterController::DefaultUpdateMovement() {
    ControlledCollider* collider = GetCollider();
    if (!collider) return;
    const float dt = GetEngine().GetClock().GetFixedStepF();
    // (0, 0) when no "Move" is bound: binding already reported that once.
    collider->UpdateWithVelocity(HoverVelocity(collider->m_Velocity, GetInputMovement(), dt));
}

Vec2 HoverCharacterController::HoverVelocity(Vec2 a_Velocity, Vec2 a_Input, float a_DeltaTime) const {
    Vec2 v = a_Velocity;
    const float speed = v.Length();
    // Drag opposes the motion and at most stops it: a large coefficient or step never throws it backwards.
    const float dragChange = 0.5f * speed * speed * m_DragConstant * a_DeltaTime;
    v = dragChange < speed ? v - v.Normalized() * dragChange : Vec2::Zero();
    v = v + a_Input * (m_InputModifier * a_DeltaTime);

    const Vec2 pushDirection = a_Input.Normalized();
    if (Dot(v, pushDirection) <= 0.0f) {
        // Not pushing along the new motion: brake, never past a stop. A speed too small to have a direction
        // is a stop too, so the character comes to rest at exactly (0, 0).
        const float braking = m_StoppingPower * a_DeltaTime;
        const float left = v.Length();
        v = left > kNormalizeEpsilon && braking < left ? v - v.Normalized() * braking : Vec2::Zero();
    }
    return v;
}

void HoverCharacterController::Reflect(FieldVisitor& v) {
    CharacterControllerBase::Reflect(v);
    v.Field("m_InputModifier", m_InputModifier);
    v.Field("m_DragConstant", m_DragConstant);
    v.Field("m_StoppingPower", m_StoppingPower);
}

VELMAR_REGISTER_COMPONENT(HoverCharacterController);

}  // namespace velmar
