/*
 * Moves the hero through water by adding forces to the velocity he already has. IsApplicable tests
 * a sphere at the hero's position against the water layers. While the module runs,
 * FixedUpdateModule lets a jump go first, then adds push, gravity and drag to the collider's
 * velocity and slows the result with SlowDown once or twice. EndModuleImpl adjusts that same
 * velocity on the way out, without moving the hero itself.
 */
#include "abilities/swim_module.hpp"

#include <algorithm>
#include <cmath>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The velocity reduced toward zero by at most a_Deceleration x a_Dt, in both axes, never reversed.
Vec2 SlowDown(Vec2 a_Velocity, float a_Deceleration, float a_Dt) {
    // At 3 units/s, a deceleration of 20 over 0.02 s removes 0.4 and leaves 2.6; at 0.3 units/s
    // the min removes just 0.3, so the motion stops instead of turning back.
    const Vec2 n = a_Velocity.Normalized();
    return a_Velocity - n * std::min(a_Velocity.Length(), a_Deceleration * a_Dt);
}

}  // namespace

void SwimModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

bool SwimModule::IsApplicable() {
    const CharacterControllerBase* character = GetCharacterController();
    if (!character || !GetGroundedController() || !GetControlledCollider()) return false;
    return GetEngine().Physics().CheckSphere(character->GetSceneObject().GetPosition(), m_SwimRadius,
                                             m_WaterLayer, QueryTriggers::Collide);
}

void SwimModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return;
    if (TryDefaultJumpAndMove(*controller, *collider)) return;
    const float dt = GetEngine().GetClock().GetFixedStepF();
    Vec2 v = collider->m_Velocity;
    // The raw input in world axes: in water the stick steers in both, whatever the ground does.
    const Vec2 input = controller->GetInputMovement();
    const Vec2 push = motion::ClampInputAcceleration(input * m_Acceleration, v, m_MaxSpeed);
    const Vec2 gravity{0.0f, -m_Gravity};
    const Vec2 drag = motion::DragAcceleration(controller->GetDragConstant(), v);
    v += (push + gravity + drag) * dt;
    v = SlowDown(v, m_Friction, dt);
    // No input gives a dot product of 0, so a drifting hero brakes too, as does one pushing
    // straight across the motion. With friction 5, deceleration 10 and a 0.02 s step, 2 units/s
    // falls to 1.9 and then to 1.7.
    if (Dot(input, v) <= 0.0f) v = SlowDown(v, m_Deceleration, dt);
    collider->UpdateWithVelocity(v);
    // Moving things do not carry a swimmer.
    collider->ClearColPoints();
}

void SwimModule::EndModuleImpl() {
    const CharacterControllerBase* character = GetCharacterController();
    ControlledCollider* collider = GetControlledCollider();
    if (!character || !collider) return;
    Vec2 v = collider->m_Velocity;
    // The strict test also rules out a zero velocity, which has no direction to scale. With
    // m_MinExitVel 6, leaving at (0, 2) while pushing up gives (0, 6); a faster exit is left as it
    // is.
    if (Dot(character->GetInputMovement(), v) > 0.0f && v.Length() < m_MinExitVel)
        v = v.Normalized() * m_MinExitVel;
    collider->m_Velocity = v;
}

SpriteState SwimModule::GetSpriteState() const {
    const GroundedCharacterController* controller = GetGroundedController();
    const ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return m_ModuleName;
    if (collider->IsGrounded())
        return std::fabs(controller->GetDirectedInputMovement().x) >= kInputDeadZone ? "Run" : "Idle";
    return controller->GetInputMovement().Length() >= kInputDeadZone ? "Swim" : "SwimIdle";
}

void SwimModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    // Scene files write the mask as a 32-bit signed number (bit i selects layer i).
    int mask = static_cast<int>(m_WaterLayer);
    v.Field("m_WaterLayer", mask);
    // The visitor works on the local copy, so a loaded value reaches the member only through this
    // line.
    m_WaterLayer = static_cast<LayerMask>(mask);
    v.Field("m_SwimRadius", m_SwimRadius);
    v.Field("m_Gravity", m_Gravity);
    v.Field("m_Acceleration", m_Acceleration);
    v.Field("m_MaxSpeed", m_MaxSpeed);
    v.Field("m_Deceleration", m_Deceleration);
    v.Field("m_Friction", m_Friction);
    v.Field("m_MinExitVel", m_MinExitVel);
}

VELMAR_REGISTER_COMPONENT(SwimModule);

}  // namespace velmar
