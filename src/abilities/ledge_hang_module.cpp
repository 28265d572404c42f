/*
 * Catches a ledge and holds the character still on it. IsApplicable requires a touched edge in the
 * air with no crouch wish; StartModuleImpl takes the pose, and FixedUpdateModule takes it again in
 * each step before pressing the body to the wall. Both rely on the collider's cast results, so the
 * context has to be refreshed after the capsule is moved and before those results are read again.
 * EndModuleImpl stamps the time that the cooldown in IsApplicable counts from.
 */
#include "abilities/ledge_hang_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "collision/edge_cast_info.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void LedgeHangModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_LastLedgeHangTime = 0.0;
}

bool LedgeHangModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || !GetGroundedController()) return false;
    if (collider->IsGrounded()) return false;
    if (IsCrouchWanted(*this)) return false;
    // Tested for a running hang as well, so gaining upward speed ends it.
    if (m_DisableWhenGoingUpwards && collider->m_Velocity.y > 0.0f) return false;
    const double now = GetEngine().GetClock().GetFixedTime();
    if (!GetIsActive() && now - m_LastLedgeHangTime < m_LedgeHangCoolDown - kTimeWindowEpsilon) return false;
    return collider->IsTouchingEdge();
}

// Callers must have checked the capsule collider for null; it is used here without a test.
void LedgeHangModule::PlaceAtEdge() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const CEdgeCastInfo& edge = collider->GetEdgeCastInfo();
    // Read before the turn, which refreshes the context.
    const Vec3 head = edge.GetProposedHeadPoint();
    const Vec3 up = edge.GetUpDirection();
    // The head is placed first and the turn then pivots about the top, which leaves the head where
    // it was put.
    collider->SetUpCenter(head);
    collider->RotateToAlignWithNormal(up, RotateMethod::FromTop);
}

void LedgeHangModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    PlaceAtEdge();
    collider->UpdateContextInfo();
}

void LedgeHangModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    PlaceAtEdge();
    // The press against the face reads the side cast of the hanging pose, not of the pose before it.
    collider->UpdateContextInfo();
    const CSideCastInfo& side = collider->GetSideCastInfo();
    // The body is pressed on only when at least two side casts hit; with fewer it stays as
    // PlaceAtEdge left it.
    if (side.m_WallCastCount >= 2) {
        const Vec2 n = side.GetSideNormal();
        const float d = side.GetDistance();
        // Moves against the normal by the measured gap: a normal of (-1, 0) and a distance of 0.1
        // shift the capsule by (0.1, 0).
        collider->GetCapsuleTransform().Move(Vec3(-n.x * d, -n.y * d, 0.0f));
    }
    collider->UpdateWithVelocity(Vec2::Zero());
}

void LedgeHangModule::EndModuleImpl() { m_LastLedgeHangTime = GetEngine().GetClock().GetFixedTime(); }

void LedgeHangModule::PlaceMovingColPoint() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    // Only a ledge touched now, whose object still exists, carries: the edge info keeps its last values.
    if (!collider || !collider->IsTouchingEdge()) return;
    const CEdgeCastInfo& edge = collider->GetEdgeCastInfo();
    if (SceneObject* owner = edge.GetEdgeTransform())
        collider->AddColPoint(owner, edge.GetEdgePoint(), edge.GetEdgeNormal());
}

SpriteState LedgeHangModule::GetSpriteState() const {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    // The reach needs both a wall contact and "Move" pointing along the wall's normal.
    if (collider && collider->IsPartiallyTouchingWall() &&
        IsMovePointing(*this, collider->GetEdgeCastInfo().GetWallNormal().XY())) {
        return "LedgeHangSideReach";
    }
    return "LedgeHang";
}

void LedgeHangModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_DisableWhenGoingUpwards", m_DisableWhenGoingUpwards);
    v.Field("m_LedgeHangCoolDown", m_LedgeHangCoolDown);
}

VELMAR_REGISTER_COMPONENT(LedgeHangModule);

}  // namespace velmar
