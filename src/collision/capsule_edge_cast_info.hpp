#pragma once
// The edge probes: after every update, whether a ledge that the character could grab lies within reach of
// its head, where its corner is, which way its top and face look, and the pose the capsule would take to
// hang from it. Runs on rays and detached capsule copies only; never moves the character.
#include "collision/edge_cast_info.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class SceneObject;

// Below this, the face found under the edge runs (nearly) along the top surface: sliding the edge point
// back until the hanging capsule clears the face has no defined answer, so there is no edge.
inline constexpr float kMinEdgeSlideDenominator = 1e-4f;
// The look at a side wall that turns the probes' frame: starts this far outside the contact, this far
// above it, and reaches this far.
inline constexpr float kWallLookOutside = 0.2f;
inline constexpr float kWallLookAbove = 0.05f;
inline constexpr float kWallLookDistance = 0.3f;

class CCEdgeCastInfo final : public CEdgeCastInfo {
public:
    explicit CCEdgeCastInfo(ControlledCapsuleCollider& a_CapsuleCollider) { Init(a_CapsuleCollider); }

    Vec3 GetUpDirection() const override { return m_UpDirection; }
    Vec3 GetProposedHeadPoint() const override { return m_ProposedHeadPosition; }
    Vec3 GetWallNormal() const override { return m_WallNormal; }
    Vec3 GetEdgeNormal() const override { return m_EdgeNormal; }
    Vec3 GetEdgePoint() const override { return m_EdgePoint; }
    SceneObject* GetEdgeTransform() const override;
    void Init(ControlledCapsuleCollider& a_CapsuleCollider);
    // Rebuilds the info from the collider's current pose; reads the side info, so runs after it.
    void UpdateWithCollisions() override;

    // Written only by a successful update; m_HasHitEdge tells whether they are current.
    Vec3 m_UpDirection;
    Vec3 m_ProposedHeadPosition;
    Vec3 m_WallNormal;
    Vec3 m_EdgePoint;
    Vec3 m_EdgeNormal;
    Ref<SceneObject> m_EdgeTransform;

private:
    Ref<ControlledCapsuleCollider> m_CapsuleCollider;
};

}  // namespace velmar
