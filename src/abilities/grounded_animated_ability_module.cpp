/*
 * Plays a path of capsule poses against the fixed clock. Each step first carries path and capsule
 * along with the reference object, then applies the nodes whose time has passed and the elapsed
 * part of the current one. Derived modules fill m_Path before the start and may tie it to an
 * object with SetReferencePoint. EndModuleImpl settles a finished path in its last pose and drops
 * both path and reference.
 */
#include "abilities/grounded_animated_ability_module.hpp"

#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace velmar {

double GroundedAnimatedAbilityModule::Now() const { return GetEngine().GetClock().GetFixedTime(); }

bool GroundedAnimatedAbilityModule::IsTimeUp() const {
    return Now() - m_StartTime >= static_cast<double>(m_Path.GetTotalTime()) - kTimeWindowEpsilon;
}

void GroundedAnimatedAbilityModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_Path.Clear();
    m_StartTime = Now();
    m_TransitionStartTime = m_StartTime;
    m_WasInterrupted = false;
    m_HasReferencePoint = false;
}

void GroundedAnimatedAbilityModule::StartModuleImpl() {
    m_StartTime = Now();
    m_TransitionStartTime = m_StartTime;
    m_WasInterrupted = false;
    if (ControlledCapsuleCollider* collider = GetCapsuleCollider()) collider->m_Velocity = Vec2::Zero();
}

bool GroundedAnimatedAbilityModule::IsReferenceTracked() const {
    return m_HasReferencePoint && m_ReferencePoint.IsTracked();
}

void GroundedAnimatedAbilityModule::SetReferencePoint(SceneObject* a_Owner, Vec3 a_Point, Vec3 a_Normal) {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    m_HasReferencePoint =
        collider && m_ReferencePoint.Register(a_Owner, a_Point, a_Normal, collider->GetCapsuleTransform().GetPosition());
    // The owner's rotation is read only after a successful registration; it is the zero from which
    // the tilt is measured.
    if (m_HasReferencePoint) m_ReferenceStartRotation = a_Owner->GetRotation();
}

Quat GroundedAnimatedAbilityModule::GetReferenceTiltSinceStart() const {
    const SceneObject* owner = m_ReferencePoint.m_Parent.Get();
    if (!m_HasReferencePoint || !owner) return Quat::Identity();
    // Current rotation times the inverse of the starting one gives the turn since the start.
    // Reducing it to what happens to the up vector drops any spin about the vertical: a platform
    // that spins 90 degrees has no tilt, one that tips by 30 has a tilt of 30.
    const Quat turn = (owner->GetRotation() * m_ReferenceStartRotation.Conjugate()).Normalized();
    return Quat::FromToRotation(Vec3::Up(), turn * Vec3::Up());
}

void GroundedAnimatedAbilityModule::CarryWithReference(bool a_MoveCapsule) {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || !IsReferenceTracked()) return;
    const Vec3 previous = m_ReferencePoint.m_PrevPoint;
    const Vec3 current = m_ReferencePoint.GetCurrentPoint();
    const Quat turn = m_ReferencePoint.GetTurn();
    const Vec3 shift = current - previous;
    // Everything the path holds turns about where the carrying point is now, after it moved.
    m_Path.Move(shift);
    m_Path.Rotate(turn, current);
    if (a_MoveCapsule) {
        CapsuleTransform c = collider->GetCapsuleTransformCopy();
        const Vec3 offset = m_ReferencePoint.m_PointRelativeToThis;
        c.Rotate(turn * c.GetUpDirection(), RotateMethod::FromCenter);
        // The capsule must keep its place relative to the carrying point, so its offset turns too.
        // With no shift, a point at (0, 2), the capsule at (0, 0) and a quarter turn to the left,
        // the offset (0, 2) becomes (-2, 0) and the capsule moves by (2, 2), which keeps the point
        // at the turned offset.
        c.Move(shift - (turn * offset - offset));
        collider->ApplyCapsuleTransform(c);
    }
    SceneObject* owner = m_ReferencePoint.m_Parent.Get();
    const Vec3 normal = turn * m_ReferencePoint.m_Normal;
    const Quat startRotation = m_ReferenceStartRotation;
    // Makes the present pose the new baseline; without it the next carry would apply the same
    // motion again.
    m_ReferencePoint.Register(owner, current, normal, collider->GetCapsuleTransform().GetPosition());
    m_ReferenceStartRotation = startRotation;
}

void GroundedAnimatedAbilityModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    const double now = Now();
    double t = now - m_TransitionStartTime;
    // Carrying comes before the nodes are applied, so the poses are already where the object is
    // now.
    CarryWithReference(true);
    collider->m_Velocity = Vec2::Zero();
    CapsuleTransform& live = collider->GetCapsuleTransform();
    // Nodes whose time has fully passed are applied whole; zero-length ones at once, several per step.
    while (const CapsuleMovementPathNode* node = m_Path.GetCurrentNode()) {
        const double d = node->m_Duration;
        if (d != 0.0 && now - m_TransitionStartTime < d - kTimeWindowEpsilon) break;
        // Advancing by the node's duration instead of jumping to now hands leftover time to the
        // next node: a 0.3 s node begun at 5.0 and passed at 5.32 starts its successor at 5.3,
        // with t at 0.02.
        m_TransitionStartTime += d;
        node->ApplyEntireMovement(live);
        m_Path.IncrementCurrentNode();
        t -= d;
    }
    m_Path.ApplyMotion(live, static_cast<float>(t));
    // The capsule is placed, not swept.
    collider->UpdateContextInfo();
    // The offset of the next carry is taken from where the path put the capsule.
    if (IsReferenceTracked())
        m_ReferencePoint.m_PointRelativeToThis = m_ReferencePoint.m_PrevPoint - live.GetPosition();
}

void GroundedAnimatedAbilityModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    // A path ended early skips this block and leaves the capsule in the pose it has reached.
    if (collider && (IsTimeUp() || m_Path.IsDone())) {
        // An animation whose time is up ends exactly in its final pose, on the ledge where it is now.
        CarryWithReference(false);
        // The final node sets the pose, which is why the carry above moves only the path and not
        // the capsule.
        m_Path.ApplyFinalNode(collider->GetCapsuleTransform());
        collider->UpdateContextInfo();
    }
    // Cleared last, since the time test, the carry and the final pose all read them.
    m_Path.Clear();
    m_HasReferencePoint = false;
}

}  // namespace velmar
