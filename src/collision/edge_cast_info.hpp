#pragma once
// The edge part of the collision context: a grabbable ledge within reach of the head, and the pose the
// capsule would take to hang from it. The probes themselves live with the ledge modules' code; until they
// are installed the context holds NoEdgeCastInfo, which never finds an edge.
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class SceneObject;

class CEdgeCastInfo {
public:
    virtual ~CEdgeCastInfo() = default;
    // Callers ask these only while m_HasHitEdge is true.
    virtual Vec3 GetUpDirection() const = 0;
    virtual Vec3 GetProposedHeadPoint() const = 0;
    virtual Vec3 GetWallNormal() const = 0;
    virtual Vec3 GetEdgeNormal() const = 0;
    virtual Vec3 GetEdgePoint() const = 0;
    virtual SceneObject* GetEdgeTransform() const = 0;
    // Rebuilds the info from the collider's current pose; runs after the side info.
    virtual void UpdateWithCollisions() = 0;

    bool m_HasHitEdge = false;
};

class NoEdgeCastInfo final : public CEdgeCastInfo {
public:
    Vec3 GetUpDirection() const override { return Vec3::Up(); }
    Vec3 GetProposedHeadPoint() const override { return {}; }
    Vec3 GetWallNormal() const override { return {}; }
    Vec3 GetEdgeNormal() const override { return Vec3::Up(); }
    Vec3 GetEdgePoint() const override { return {}; }
    SceneObject* GetEdgeTransform() const override { return nullptr; }
    void UpdateWithCollisions() override { m_HasHitEdge = false; }
};

}  // namespace velmar
