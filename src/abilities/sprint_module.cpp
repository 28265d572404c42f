/*
 * Swaps faster acceleration, braking and friction into the ground movement while the sprint button
 * is held. IsApplicable asks for the button and the ground; FixedUpdateModule then gives a jump
 * the first chance and otherwise builds one velocity from input, gravity, drag, braking and
 * friction, and moves the collider with it. The module keeps no run-time state of its own: the
 * speed lives in the collider's m_Velocity, which GetSpriteState reads together with the current
 * input.
 */
#include "abilities/sprint_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void SprintModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

bool SprintModule::IsApplicable() {
    if (!GetGroundedController()) return false;
    if (!DoesInputExist("Sprint")) {
        ReportInputNotSetUp(*this);
        return false;
    }
    ControlledCollider* collider = GetControlledCollider();
    return collider && IsHeld(GetButtonInput("Sprint")) && collider->IsGrounded();
}

void SprintModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return;
    // A jump taken here ends the step, so no sprint force is added on top of it.
    if (TryDefaultJumpAndMove(*controller, *collider)) return;
    const float dt = GetEngine().GetClock().GetFixedStepF();
    Vec2 v = collider->m_Velocity;
    Vec2 input = controller->GetDirectedInputMovement() * m_SprintAcceleration;
    input = controller->ClampInputVelocity(input, v, m_MaxSprintSpeed);
    const Vec2 gravity = controller->GetGravity();
    const Vec2 drag = motion::DragAcceleration(controller->GetDragConstant(), v);
    v += (input + gravity + drag) * dt;
    // Both are zero off the ground.
    v += controller->GetStoppingForce(v, m_SprintBrakeDeceleration);
    // Friction is worked out from the velocity that braking has already changed, so swapping the
    // two calls can change the result.
    v += controller->GetFriction(v, m_SprintFriction);
    collider->UpdateWithVelocity(v);
    controller->TryAligningWithGround();
}

SpriteState SprintModule::GetSpriteState() const {
    const GroundedCharacterController* controller = GetGroundedController();
    const ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return "Sprint";
    const Vec2 d = controller->GetDirectedInputMovement();
    const Vec2 v = collider->m_Velocity;
    const float speed = v.Length();
    // With no input, 3 units/s shows Idle and 8 shows BrakeRun, as the hero is still coasting.
    if (d.Length() == 0.0f) return speed < kSprintStateSpeed ? "Idle" : "BrakeRun";
    if (speed < kSprintStateSpeed) return "Sprint";
    // Pushing against the motion.
    return Dot(d, v) < -0.1f ? "BrakeRun" : "Sprint";
}

void SprintModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_SprintAcceleration", m_SprintAcceleration);
    v.Field("m_MaxSprintSpeed", m_MaxSprintSpeed);
    v.Field("m_SprintBrakeDeceleration", m_SprintBrakeDeceleration);
    v.Field("m_SprintFriction", m_SprintFriction);
}

VELMAR_REGISTER_COMPONENT(SprintModule);

}  // namespace velmar
