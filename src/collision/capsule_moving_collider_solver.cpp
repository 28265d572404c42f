/*
 * Each fixed step uses up the points added since the last one: those whose parent is gone or
 * inactive are dropped, the rest yield one total motion, and the capsule either follows it or lets
 * go. Points last a single step, so whatever holds the character has to add them again or the next
 * step counts as letting go. m_LastMovement and the count of carried points link one step to the
 * next, deciding when ExitColpoints runs and what velocity it can hand over.
 */
#include "collision/capsule_moving_collider_solver.hpp"

#include <algorithm>

#include "collision/capsule_transform.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

bool MovingColPoint::Register(SceneObject* parent, Vec3 point, Vec3 normal, Vec3 capsulePosition) {
    if (!parent || !parent->IsAlive() || !parent->IsActiveInHierarchy()) return false;
    m_Parent = parent;
    m_LocalPoint = parent->InverseTransformPoint(point);
    m_ParentRot = parent->GetRotation();
    m_PrevPoint = point;
    m_PrevRot = Quat::Identity();
    m_Normal = normal;
    m_PointRelativeToThis = point - capsulePosition;
    return true;
}

bool MovingColPoint::IsTracked() const {
    const SceneObject* parent = m_Parent.Get();
    return parent && parent->IsActiveInHierarchy();
}

Vec3 MovingColPoint::GetCurrentPoint() const {
    const SceneObject* parent = m_Parent.Get();
    return parent ? parent->TransformPoint(m_LocalPoint) : m_PrevPoint;
}

Quat MovingColPoint::GetCurrentRotation() const {
    const SceneObject* parent = m_Parent.Get();
    // The rotation now times the inverse of the one at registration is the turn since then in
    // world axes: a parent registered at 30 degrees and now at 50 gives 20.
    return parent ? (parent->GetRotation() * m_ParentRot.Conjugate() * m_PrevRot).Normalized() : m_PrevRot;
}

// Compares only where the up axis points, so a spin about that axis counts as no turn.
Quat MovingColPoint::GetTurn() const {
    return Quat::FromToRotation(m_PrevRot * Vec3::Up(), GetCurrentRotation() * Vec3::Up());
}

void CapsuleMovingColliderSolver::OnLink() {
    if (m_ControlledCollider.IsMissing()) m_ControlledCollider = GetComponent<ControlledCapsuleCollider>();
}

void CapsuleMovingColliderSolver::AddColPoint(SceneObject* a_Parent, Vec3 a_Point, Vec3 a_Normal) {
    ControlledCapsuleCollider* collider = m_ControlledCollider.Get();
    if (!collider) return;
    collider->CheckForUpdatedPosition();
    MovingColPoint point;
    if (point.Register(a_Parent, a_Point, a_Normal, collider->GetCapsuleTransform().GetPosition())) {
        m_ColPoints.push_back(point);
    }
}

void CapsuleMovingColliderSolver::ClearColPoints() { m_ColPoints.clear(); }

void CapsuleMovingColliderSolver::ExitColpoints() {
    if (m_ApplyLastMovementAsVelocity) {
        // Clipped before the division, so with a 0.02 s step a last motion of (0.1, -0.2) adds (5,
        // 0) to the velocity.
        if (m_DisableDownwardsLastMovement) m_LastMovement.y = std::max(m_LastMovement.y, 0.0f);
        if (ControlledCapsuleCollider* collider = m_ControlledCollider.Get()) {
            const float dt = GetEngine().GetClock().GetFixedStepF();
            collider->SetVelocity(collider->GetVelocity() + m_LastMovement.XY() / dt);
        }
    }
    m_LastMovement = Vec3::Zero();
}

void CapsuleMovingColliderSolver::ResetCarryRecord() {
    m_ColPoints.clear();
    // With the count at zero, a following step without points does not call ExitColpoints.
    m_PreviousAmountOfColPoints = 0;
    m_LastMovement = Vec3::Zero();
}

void CapsuleMovingColliderSolver::OnFixedStep() {
    ControlledCapsuleCollider* collider = m_ControlledCollider.Get();
    // A thing destroyed or switched off since registration no longer carries: the character is dropped.
    std::erase_if(m_ColPoints, [](const MovingColPoint& p) { return !p.IsTracked(); });
    if (!collider || m_ColPoints.empty()) {
        // Only the first empty step after a carrying one hands over motion; the count is then
        // zeroed, so later empty steps add nothing.
        if (m_PreviousAmountOfColPoints > 0) ExitColpoints();
        m_PreviousAmountOfColPoints = 0;
        m_LastMovement = Vec3::Zero();
        m_ColPoints.clear();
        return;
    }

    // The capsule motion each point asks for: the point's own move, less the swing of the capsule's offset
    // around it when the thing turns. The running total is exactly what the moves below apply.
    m_Carries.clear();
    Vec3 total;
    for (const MovingColPoint& p : m_ColPoints) {
        Vec3 carry = p.GetCurrentPoint() - p.m_PrevPoint;
        // With the point 1 below the capsule's middle, a quarter turn anticlockwise swings the
        // offset from (0, -1) to (1, 0); subtracting the difference (1, 1) moves the middle from
        // above the point to its left.
        if (m_ApplyRotationCorrection)
            carry -= p.GetTurn() * p.m_PointRelativeToThis - p.m_PointRelativeToThis;
        bool duplicate = false;
        for (const Carry& earlier : m_Carries)
            duplicate =
                duplicate || (earlier.applies && (earlier.motion - carry).SqrLength() < kSameCarrySqrEpsilon);
        m_Carries.push_back({carry, !duplicate});
        if (!duplicate) total += carry;
    }

    const float dt = GetEngine().GetClock().GetFixedStepF();
    // Needs a step that carried before, or boarding a fast platform would itself look like a
    // sudden change of speed.
    if (m_UseEscapeAcceleration && m_PreviousAmountOfColPoints >= 1) {
        Vec3 dv = total / dt - m_LastMovement / dt;
        for (const MovingColPoint& p : m_ColPoints) {
            const float k = Dot(dv, p.m_Normal);
            if (k > 0.0f) dv -= p.m_Normal * k;  // a push away from the surface never lets go
        }
        // With a 0.02 s step and a limit of 10, a platform rising 0.2 per step that stops dead
        // gives a change of 10 downwards, which lets go.
        if (dv.Length() >= m_EscapeAcceleration) {
            m_ColPoints.clear();
            // m_LastMovement still holds the previous step's motion here, so the speed from before
            // the jolt is handed over, not the jolt.
            ExitColpoints();
            m_PreviousAmountOfColPoints = 0;
            m_LastMovement = Vec3::Zero();
            return;
        }
    }

    m_LastMovement = total;
    int carried = 0;
    for (size_t i = 0; i < m_ColPoints.size(); ++i) {
        // m_Carries runs parallel to m_ColPoints, so both must keep their order and size until
        // this loop ends.
        if (!m_Carries[i].applies) continue;
        const MovingColPoint& p = m_ColPoints[i];
        collider->CheckForUpdatedPosition();
        CapsuleTransform& capsule = collider->GetCapsuleTransform();
        const Quat turn = p.GetTurn();
        capsule.Move(p.GetCurrentPoint() - p.m_PrevPoint);
        capsule.SetUpDirection(turn * capsule.GetUpDirection());
        if (m_ApplyRotationCorrection)
            capsule.Move(-(turn * p.m_PointRelativeToThis - p.m_PointRelativeToThis));
        collider->UpdateContextInfo();
        ++carried;
    }
    m_PreviousAmountOfColPoints = carried;
    m_ColPoints.clear();
}

void CapsuleMovingColliderSolver::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_ControlledCollider", m_ControlledCollider);
    v.Field("m_ApplyRotationCorrection", m_ApplyRotationCorrection);
    v.Field("m_ApplyLastMovementAsVelocity", m_ApplyLastMovementAsVelocity);
    v.Field("m_DisableDownwardsLastMovement", m_DisableDownwardsLastMovement);
    v.Field("m_UseEscapeAcceleration", m_UseEscapeAcceleration);
    v.Field("m_EscapeAcceleration", m_EscapeAcceleration);
}

VELMAR_REGISTER_COMPONENT(CapsuleMovingColliderSolver);

}  // namespace velmar
