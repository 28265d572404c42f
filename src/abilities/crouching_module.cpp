/*
 * Makes the character crouch: the capsule is shortened when the module starts and gets its default
 * length back when it ends, with slower ground movement in between. IsApplicable and CanEnd both
 * test whether the full length fits, which keeps the hero down under a low ceiling after the input
 * is released. The manager calls FixedUpdateModule once per step in place of the default movement,
 * so each path through it should move the collider no more than once.
 */
#include "abilities/crouching_module.hpp"

#include <cmath>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void CrouchingModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

// Needs ground, so walking off an edge ends the crouch, provided CanEnd finds room for the full
// capsule.
bool CrouchingModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!GetGroundedController() || !collider || !collider->IsGrounded()) return false;
    if (IsCrouchWanted(*this)) return true;
    // Released under a low ceiling: stay down until there is room.
    return !collider->CanBeResized(collider->GetDefaultLength(), CapsuleResizeMethod::FromBottom);
}

bool CrouchingModule::CanEnd() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    // Without a capsule there is nothing to restore, so the module may end.
    return !collider || collider->CanBeResized(collider->GetDefaultLength(), CapsuleResizeMethod::FromBottom);
}

void CrouchingModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->SetLength(m_CrouchHeight, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None);
    // This step's movement sees the short capsule's contacts.
    collider->UpdateContextInfo();
}

// Reverses StartModuleImpl with the same resize method, then refreshes the contacts so that
// whatever moves next sees those of the tall capsule.
void CrouchingModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->SetLength(collider->GetDefaultLength(), CapsuleResizeMethod::FromBottom,
                        CapsuleResizeMethod::None);
    collider->UpdateContextInfo();
}

void CrouchingModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!controller || !collider) return;
    // A jump only where the hero can stand; otherwise the press stays cached until it expires.
    if (CanEnd() && TryDefaultJumpAndMove(*controller, *collider)) return;
    // Reached only without a jump, since a successful one has already moved the collider.
    const float dt = GetEngine().GetClock().GetFixedStepF();
    Vec2 v = collider->m_Velocity;
    Vec2 input = controller->GetDirectedInputMovement() * m_CrouchAcceleration;
    // Limited against the velocity at the start of the step, before gravity and drag change it.
    input = controller->ClampInputVelocity(input, v, m_MaxCrouchSpeed);
    const Vec2 gravity = controller->GetGravity();
    const Vec2 drag = motion::DragAcceleration(controller->GetDragConstant(), v);
    // These three are accelerations, hence the step time: 10 over a step of 0.02 adds 0.2 to the
    // velocity.
    v += (input + gravity + drag) * dt;
    // Both are zero in the air, where there is no walk direction.
    v += controller->GetStoppingForce(v, m_CrouchBrakeDeceleration);
    // Works on the velocity already reduced by the stopping force, so swapping the two lines could
    // change the result. Both are added without the step time.
    v += controller->GetFriction(v, m_CrouchFriction);
    collider->UpdateWithVelocity(v);
    // Comes after the move, so it works from the new position.
    controller->TryAligningWithGround();
}

SpriteState CrouchingModule::GetSpriteState() const {
    const ControlledCapsuleCollider* collider = GetCapsuleCollider();
    // Only horizontal speed counts, in either direction; a missing collider shows the idle sprite.
    if (!collider || std::fabs(collider->m_Velocity.x) < kStraightSpeed) return "CrouchIdle";
    return "Crouch";
}

void CrouchingModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_CrouchHeight", m_CrouchHeight);
    v.Field("m_CrouchAcceleration", m_CrouchAcceleration);
    v.Field("m_MaxCrouchSpeed", m_MaxCrouchSpeed);
    v.Field("m_CrouchBrakeDeceleration", m_CrouchBrakeDeceleration);
    v.Field("m_CrouchFriction", m_CrouchFriction);
}

VELMAR_REGISTER_COMPONENT(CrouchingModule);

}  // namespace velmar
