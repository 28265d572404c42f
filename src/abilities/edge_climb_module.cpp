/*
 * Decides when a ledge can be climbed and builds the path of poses that the base class plays.
 * While inactive, IsApplicable checks ledge and input and then calls GeneratePath, so the path is
 * ready before StartModuleImpl ties it to the ledge's object. While active, the same method only
 * decides whether the climb may go on.
 */
#include "abilities/edge_climb_module.hpp"

#include <cmath>

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "collision/edge_cast_info.hpp"
#include "input/input_element.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

bool EdgeClimbModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || !GetGroundedController()) return false;
    // An active climb must return inside this block: falling through to GeneratePath would clear
    // the path being played. Input and edge contact no longer count once the climb runs.
    if (GetIsActive()) {
        // The ledge's owner is gone (a killed enemy, a prop): nothing to climb onto any more.
        if (!IsReferenceTracked()) return false;
        if (Angle(GetReferenceTiltSinceStart() * Vec3::Up(), Vec3::Up()) >= collider->GetMaxGroundedAngle())
            return false;
        if (m_WasInterrupted || IsTimeUp()) return false;
        return !m_Path.IsDone();
    }
    if (collider->IsGrounded() || !collider->IsTouchingEdge()) return false;
    const CEdgeCastInfo& edge = collider->GetEdgeCastInfo();
    // The object is needed to carry the path; without it the first check of the active climb would
    // find no tracked reference and end it.
    if (!edge.GetEdgeTransform()) return false;
    const DirectionInput* move = FindMoveInput(*this);
    if (!move) return false;
    const Vec3 wall = edge.GetWallNormal();
    // The wall normal points out of the wall, so its negative is the push direction: a wall on the
    // right with normal (-1, 0) asks for input towards (1, 0).
    if (move->m_Direction != InputDirection::Up && !move->IsInThisDirection({-wall.x, -wall.y})) return false;
    if (Angle(edge.GetEdgeNormal(), Vec3::Up()) >= collider->GetMaxGroundedAngle()) return false;
    // Must come before GeneratePath, which divides by this dot product to get the pull-up length.
    if (std::fabs(Dot(edge.GetEdgeNormal(), edge.GetUpDirection())) < kMinClimbTopAlongAxis) return false;
    GeneratePath();
    return m_Path.IsPossible(collider->GetCapsuleTransform());
}

void EdgeClimbModule::GeneratePath() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const GroundedCharacterController* controller = GetGroundedController();
    m_Path.Clear();
    if (!collider || !controller) return;
    const CEdgeCastInfo& e = collider->GetEdgeCastInfo();
    // A working copy that takes on each pose in turn, so every node starts where the previous one
    // ended while the live capsule stays put.
    CapsuleTransform c = collider->GetCapsuleTransformCopy();
    m_Path.CreateFirstNode(c);

    // Hang: the head at the ledge, the body along the face.
    c.SetUpCenter(e.GetProposedHeadPoint() + e.GetWallNormal() * kClimbHangStandOff);
    // Turning about the top keeps the head where the line above placed it.
    c.Rotate(e.GetUpDirection(), RotateMethod::FromTop);
    m_Path.DuplicateAndAddLastNode().CopyFromTransform(c);

    // Pull-up: along the capsule's own axis until its bottom sphere clears the ledge's plane by the margin.
    CapsuleMovementPathNode& pull = m_Path.DuplicateAndAddLastNode();
    pull.m_Duration = m_MoveUpTime;
    const Vec3 n = e.GetEdgeNormal();
    const Vec3 u = c.GetUpDirection();
    // Solves for the travel along u that lifts the bottom to the margin above the ledge's plane.
    // With a flat ledge at height 10, radius 0.5, lower centre at 8 and margin 0.1, k is 10 - (8 -
    // 0.5 - 0.1) = 2.6, which puts the lower centre at 10.6 and the bottom at 10.1.
    const float k = (Dot(n, e.GetEdgePoint()) - (Dot(n, c.GetDownCenter(false)) - collider->GetRadius() -
                                                  m_MoveUpMargin)) /
                    Dot(n, u);
    pull.m_Position = pull.m_Position + u * k;
    pull.ApplyEntireMovement(c);

    // Stand up on the top.
    CapsuleMovementPathNode& stand = m_Path.DuplicateAndAddLastNode();
    stand.m_Duration = 0.0f;
    stand.m_UpDirection = controller->GetAlignsToGround() ? n : Vec3::Up();
    stand.m_RotateMethod = RotateMethod::FromBottom;
    stand.ApplyEntireMovement(c);
    // Turning about the bottom can shift the capsule's position, so it is read back; the next node
    // is duplicated from this one and would otherwise start from the old place.
    stand.m_Position = c.GetPosition();

    // Step onto the platform, along its top and away from the wall.
    CapsuleMovementPathNode& step = m_Path.DuplicateAndAddLastNode();
    step.m_Duration = m_MoveSideTime;
    step.m_Position = step.m_Position + CState::GetDirectionAlongNormal(-e.GetWallNormal(), n) * m_MoveSideDistance;
    step.ApplyEntireMovement(c);
}

void EdgeClimbModule::StartModuleImpl() {
    GroundedAnimatedAbilityModule::StartModuleImpl();
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    const CEdgeCastInfo& e = collider->GetEdgeCastInfo();
    SetReferencePoint(e.GetEdgeTransform(), e.GetEdgePoint(), e.GetEdgeNormal());
}

void EdgeClimbModule::EndModuleImpl() {
    // The base goes first because it may still put the capsule in its final pose, and that needs
    // the path it then clears.
    GroundedAnimatedAbilityModule::EndModuleImpl();
    // Standing still on the top after the climb.
    if (!m_WasInterrupted)
        if (ControlledCapsuleCollider* collider = GetCapsuleCollider()) collider->m_Velocity = Vec2::Zero();
}

SpriteState EdgeClimbModule::GetSpriteState() const {
    // With 0.4 s up and 0.2 s sideways, the first 0.4 s show WallRun and the rest Run.
    return Now() - m_StartTime < static_cast<double>(m_MoveUpTime) - kTimeWindowEpsilon ? "WallRun" : "Run";
}

void EdgeClimbModule::Reflect(FieldVisitor& v) {
    GroundedAnimatedAbilityModule::Reflect(v);
    v.Field("m_MoveUpTime", m_MoveUpTime);
    v.Field("m_MoveSideTime", m_MoveSideTime);
    v.Field("m_MoveUpMargin", m_MoveUpMargin);
    v.Field("m_MoveSideDistance", m_MoveSideDistance);
}

VELMAR_REGISTER_COMPONENT(EdgeClimbModule);

}  // namespace velmar
