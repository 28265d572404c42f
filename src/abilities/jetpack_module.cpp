/*
 * Spends fuel to push an airborne character upwards and wins it back between flights. IsApplicable
 * decides from fuel, ground contact, vertical speed and the held jump button whether a flight may
 * start or go on. FixedUpdateModule then burns fuel and moves the collider, while
 * InactiveUpdateModule refills. Both updates change m_Fuel, so an empty tank stops the flight
 * through the next IsApplicable, not inside the step.
 */
#include "abilities/jetpack_module.hpp"

#include <algorithm>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void JetpackModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

// A reset hands back a full tank; m_Fuel itself starts at 0, which IsApplicable refuses unless
// fuel is unlimited.
void JetpackModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_Fuel = m_MaxFuel;
}

float JetpackModule::GetFuelAs01Factor() const {
    if (m_UnlimitedFuel) return 1.0f;
    // Returns before the division below, which a tank of size 0 would turn into a division by
    // zero.
    if (m_MaxFuel <= 0.0f) return 0.0f;
    return Clamp01(m_Fuel / m_MaxFuel);
}

bool JetpackModule::IsApplicable() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return false;
    if (!m_UnlimitedFuel && m_Fuel <= 0.0f) return false;
    if (collider->IsGrounded()) return false;
    // Only a start is refused while rising. A running flight must skip this test, because its own
    // thrust makes the vertical speed positive.
    if (!GetIsActive() && !m_AllowStartWhileMovingUpwards && collider->m_Velocity.y > 0.0f) return false;
    // Held, not just pressed; a character without a "Jump" button never flies.
    return IsHeld(controller->GetJumpInput());
}

void JetpackModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return;
    // Letting go of the button later must not cut the flight. Done here rather than at the start, so a
    // flight that the next selection drops before its first step leaves the jump cut as it was.
    controller->StopJumpCut();
    const float dt = GetEngine().GetClock().GetFixedStepF();
    if (!m_UnlimitedFuel) m_Fuel = std::clamp(m_Fuel - m_FuelConsumptionRate * dt, 0.0f, m_MaxFuel);
    const Vec2 before = collider->m_Velocity;
    Vec2 v = before;
    // With the defaults a fall at -10 becomes -4 at once; a rise passes through unchanged.
    v.y = std::max(v.y, m_MinUpwardsVelocity);
    float thrust = m_JetpackForce * dt;
    // A speed already above the ceiling is not cut down, it just gets no thrust.
    if (v.y >= m_MaxUpwardsVelocity) {
        thrust = 0.0f;
    } else {
        // With the defaults and a step of 0.02 s, full thrust is 80 * 0.02 = 1.6; at a speed of 11
        // only 1 is added.
        thrust = std::min(thrust, m_MaxUpwardsVelocity - v.y);
    }
    Vec2 input = controller->GetDirectedInputMovement() * controller->GetInputForce();
    input = controller->ClampInputVelocity(input, before, controller->GetInputForceApplyLimit());
    const Vec2 gravity = controller->GetGravity();
    const Vec2 drag = motion::DragAcceleration(controller->GetDragConstant(), v);
    // The thrust already contains dt, so it stays outside the bracket; input, gravity and drag are
    // accelerations and are scaled here.
    v += Vec2{0.0f, thrust} + (input + gravity + drag) * dt;
    collider->UpdateWithVelocity(v);
}

void JetpackModule::InactiveUpdateModule() {
    ControlledCollider* collider = GetControlledCollider();
    if (!collider) return;
    const bool refuel = m_AlwaysRefuel || (m_RefuelWhileTouchingGround && collider->IsGrounded()) ||
                        (m_RefuelWhileTouchingWall && collider->IsPartiallyTouchingWall()) ||
                        (m_RefuelWhileTouchingEdge && collider->IsTouchingEdge());
    // The upper bound is held at 0 or more because std::clamp needs a low bound that is not above
    // the high one.
    if (refuel)
        m_Fuel = std::clamp(m_Fuel + m_FuelRegenerationRate * GetEngine().GetClock().GetFixedStepF(), 0.0f,
                            std::max(m_MaxFuel, 0.0f));
}

void JetpackModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_JetpackForce", m_JetpackForce);
    v.Field("m_MaxUpwardsVelocity", m_MaxUpwardsVelocity);
    v.Field("m_MinUpwardsVelocity", m_MinUpwardsVelocity);
    v.Field("m_UnlimitedFuel", m_UnlimitedFuel);
    v.Field("m_MaxFuel", m_MaxFuel);
    v.Field("m_FuelConsumptionRate", m_FuelConsumptionRate);
    v.Field("m_FuelRegenerationRate", m_FuelRegenerationRate);
    v.Field("m_AlwaysRefuel", m_AlwaysRefuel);
    v.Field("m_RefuelWhileTouchingGround", m_RefuelWhileTouchingGround);
    v.Field("m_RefuelWhileTouchingWall", m_RefuelWhileTouchingWall);
    v.Field("m_RefuelWhileTouchingEdge", m_RefuelWhileTouchingEdge);
    v.Field("m_AllowStartWhileMovingUpwards", m_AllowStartWhileMovingUpwards);
}

VELMAR_REGISTER_COMPONENT(JetpackModule);

}  // namespace velmar
