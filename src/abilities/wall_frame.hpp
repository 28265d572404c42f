#pragma once
// What the wall modules (stick, slide, run, climb) share: the frame of the wall the side cast touches, the
// snap that closes the gap to it, the point by which a moving wall carries the character, and the fall
// that replaces wall movement once the wall is gone.
#include "collision/capsule_transform.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class GroundedCharacterController;

// The wall as the modules see it, recomputed from the side cast every time it is asked for.
struct WallFrame {
    // The side normal with z = 0, pointing from the wall towards the character.
    Vec3 m_WallNormal;
    // The unit direction along the wall that points upwards.
    Vec3 m_UpDirection;
    // Overhangs turn the capsule about its top, every other wall about its bottom.
    RotateMethod m_RotateMethod = RotateMethod::FromBottom;

    // A side normal with no in-plane part (a face seen straight on) gives no wall to align with.
    bool IsValid() const { return m_UpDirection != Vec3::Zero(); }
};

// The frame of a side normal.
WallFrame ComputeWallFrame(Vec2 a_SideNormal);
// The frame of the collider's current side contact; invalid without one.
WallFrame ComputeWallFrame(ControlledCapsuleCollider& a_Collider);

// The side cast touches a wall with at least two of its three wall rays and an in-plane normal.
bool IsHoldingWall(ControlledCapsuleCollider& a_Collider);

// Moves the live capsule against the wall by the side cast's gap (no sweep, no context refresh).
void SnapToWall(ControlledCapsuleCollider& a_Collider, const WallFrame& a_Frame);

// Registers the wall as the point that carries the character, only while it is held and its object exists.
void PlaceWallColPoint(ControlledCapsuleCollider& a_Collider);

// A wall module that has lost its wall but cannot turn upright yet: the character falls under the
// controller's gravity instead of hanging in mid-air.
void FallWithoutWall(ControlledCapsuleCollider& a_Collider, const GroundedCharacterController& a_Controller,
                     float a_Dt);

}  // namespace velmar
