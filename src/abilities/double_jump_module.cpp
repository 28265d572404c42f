/*
 * Spends a cached jump press in the air on an extra jump, drawn from a counter that ResetState
 * fills and InactiveUpdateModule refills. IsApplicable refuses the press while an ordinary jump
 * still has a claim to it. FixedUpdateModule launches once per use, guarded by ConsumeStartAction,
 * and otherwise leaves movement to the controller.
 */
#include "abilities/double_jump_module.hpp"

#include <algorithm>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void DoubleJumpModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

void DoubleJumpModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_DoubleJumpsLeft = m_AmountOfDoubleJumpsAllowed;
}

bool DoubleJumpModule::IsApplicable() {
    const GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return false;
    if (m_DoubleJumpsLeft <= 0 || collider->IsGrounded()) return false;
    if (controller->DidJustJump()) return false;
    // Still inside the late-jump window: the ground jump takes precedence.
    const double now = GetEngine().GetClock().GetFixedTime();
    // The end of the window still belongs to the ground jump. With a tolerance of 0.1 and the
    // ground left at 2.0, a press at 2.1 is refused here and one at 2.2 is accepted.
    if (now - controller->GetLastGroundedTime() <=
        controller->GetGroundedToleranceTime() + kTimeWindowEpsilon)
        return false;
    return controller->GetJumpIsCached();
}

void DoubleJumpModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return;
    if (!ConsumeStartAction()) {
        // Already jumped in this use.
        controller->DefaultUpdateMovement();
        return;
    }
    --m_DoubleJumpsLeft;
    // Falling speed is dropped and rising speed kept: with a jump velocity of 26, a vertical speed
    // of -12 launches at 26 and one of 4 launches at 30. The horizontal speed is passed along
    // unchanged.
    const float j = m_UseNormalJumpVelocity ? controller->GetJumpVelocity() : m_JumpVelocity;
    const Vec2 v = collider->m_Velocity;
    controller->Jump({v.x, std::max(v.y, 0.0f) + j}, true, true, true);
    collider->UpdateWithVelocity(collider->m_Velocity);
}

void DoubleJumpModule::InactiveUpdateModule() {
    ControlledCollider* collider = GetControlledCollider();
    if (!collider) return;
    if (collider->IsGrounded() ||
        (m_ResetDoubleJumpsAfterTouchingWall && collider->IsPartiallyTouchingWall()) ||
        (m_ResetDoubleJumpsAfterTouchingEdge && collider->IsTouchingEdge())) {
        // The counter is set to the full allowance, not added to, so lasting contact cannot pile
        // up jumps: with 2 allowed and 1 left it returns to 2.
        m_DoubleJumpsLeft = m_AmountOfDoubleJumpsAllowed;
    }
}

void DoubleJumpModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_UseNormalJumpVelocity", m_UseNormalJumpVelocity);
    v.Field("m_JumpVelocity", m_JumpVelocity);
    v.Field("m_AmountOfDoubleJumpsAllowed", m_AmountOfDoubleJumpsAllowed);
    v.Field("m_ResetDoubleJumpsAfterTouchingWall", m_ResetDoubleJumpsAfterTouchingWall);
    v.Field("m_ResetDoubleJumpsAfterTouchingEdge", m_ResetDoubleJumpsAfterTouchingEdge);
}

VELMAR_REGISTER_COMPONENT(DoubleJumpModule);

}  // namespace velmar
