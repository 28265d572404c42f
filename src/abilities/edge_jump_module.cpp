#include "abilities/edge_jump_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "collision/edge_cast_info.hpp"
#include "platform/registry.hpp"

namespace velmar {

void EdgeJumpModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_ProposedNewPosition = Vec3::Zero();
    m_JumpDirection = Vec3::Zero();
}

bool EdgeJumpModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return false;
    if (collider->IsGrounded() || IsCrouchWanted(*this)) return false;
    if (controller->DidJustJump()) return false;
    const CEdgeCastInfo& e = collider->GetEdgeCastInfo();
    // Pointing away from the wall leaves the cached jump to other modules.
    if (IsMovePointing(*this, e.GetWallNormal().XY())) return false;
    if (!controller->GetJumpIsCached() || !collider->IsTouchingEdge()) return false;
    CapsuleTransform c = collider->GetCapsuleTransformCopy();
    const Vec3 lift =
        e.GetEdgeNormal() * (collider->GetRadius() + kEdgeJumpLiftClearance) + e.GetWallNormal() * kEdgeJumpLiftOut;
    if (!c.CanMove(lift, true)) return false;
    c.Move(lift);
    m_ProposedNewPosition = c.GetPosition();
    m_JumpDirection = e.GetUpDirection();
    return true;
}

void EdgeJumpModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    GroundedCharacterController* controller = GetGroundedController();
    if (!collider || !controller) return;
    if (!ConsumeStartAction()) {
        // Already jumped in this use: the launch carries on under the default movement.
        controller->DefaultUpdateMovement();
        return;
    }
    // The lift happens here, right before the jump, so a module started after a move still finds its edge
    // when its step comes.
    collider->SetPosition(m_ProposedNewPosition);
    controller->Jump(m_JumpDirection.XY() * m_JumpVelocity, true, true, true);
    collider->UpdateWithVelocity(collider->m_Velocity);
}

void EdgeJumpModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_JumpVelocity", m_JumpVelocity);
}

VELMAR_REGISTER_COMPONENT(EdgeJumpModule);

}  // namespace velmar
