/*
 * Turns the side cast's normal into the frame that wall movement uses, and offers steps built on
 * it. Test IsHoldingWall or IsValid before using a frame, since a missing contact gives a default
 * one that is not valid. No state is kept here; what changes is the collider passed in.
 */
#include "abilities/wall_frame.hpp"

#include "character/grounded_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"

namespace velmar {

WallFrame ComputeWallFrame(Vec2 a_SideNormal) {
    WallFrame frame;
    if (a_SideNormal.Length() <= kNormalizeEpsilon) return frame;
    frame.m_WallNormal = Vec3(a_SideNormal.x, a_SideNormal.y, 0.0f);
    // Normal (0.8, -0.6) faces downwards, an overhang, and turns about the top; (1, 0) is an
    // upright wall and turns about the bottom, with up (0, 1).
    frame.m_RotateMethod = a_SideNormal.y < 0.0f ? RotateMethod::FromTop : RotateMethod::FromBottom;
    frame.m_UpDirection = CState::GetDirectionAlongNormal(Vec3::Up(), frame.m_WallNormal);
    return frame;
}

WallFrame ComputeWallFrame(ControlledCapsuleCollider& a_Collider) {
    const CSideCastInfo& side = a_Collider.GetSideCastInfo();
    if (!side.m_HasHitSide) return {};
    return ComputeWallFrame(side.GetSideNormal());
}

bool IsHoldingWall(ControlledCapsuleCollider& a_Collider) {
    return a_Collider.GetSideCastInfo().m_HasHitSide && a_Collider.IsPartiallyTouchingWall() &&
           ComputeWallFrame(a_Collider).IsValid();
}

void SnapToWall(ControlledCapsuleCollider& a_Collider, const WallFrame& a_Frame) {
    const float gap = a_Collider.GetSideCastInfo().GetDistance();
    // The normal points away from the wall, hence the minus: a gap of 0.1 with normal (1, 0, 0)
    // moves the capsule by -0.1 in x.
    a_Collider.GetCapsuleTransform().Move(-a_Frame.m_WallNormal * gap);
}

void PlaceWallColPoint(ControlledCapsuleCollider& a_Collider) {
    if (!IsHoldingWall(a_Collider)) return;
    const CSideCastInfo& side = a_Collider.GetSideCastInfo();
    SceneObject* wall = side.GetWallTransform();
    if (!wall) return;
    const Vec2 n = side.GetSideNormal();
    a_Collider.AddColPoint(wall, side.GetSidePoint(), Vec3(n.x, n.y, 0.0f));
}

void FallWithoutWall(ControlledCapsuleCollider& a_Collider, const GroundedCharacterController& a_Controller,
                     float a_Dt) {
    // From (0, -2), gravity (0, -30) over 0.02 s gives (0, -2.6).
    a_Collider.UpdateWithVelocity(a_Collider.m_Velocity + a_Controller.GetGravity() * a_Dt);
}

}  // namespace velmar
