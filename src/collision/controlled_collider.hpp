#pragma once
// The body of a character as controllers and ability modules see it: a velocity in the plane of movement,
// one move per physics step, and the collision context that the move leaves behind.
#include "collision/capsule_transform.hpp"
#include "platform/component.hpp"
#include "platform/layers.hpp"
#include "platform/math.hpp"

namespace velmar {

class CGroundedInfo;
class CSideCastInfo;
class CEdgeCastInfo;
class SceneObject;

class ControlledCollider : public Component {
public:
    // Place and turn the body without a sweep; neither refreshes the context.
    virtual void SetPosition(Vec3 a_Position);
    virtual void SetRotation(Quat a_Rotation);
    // One physics step of movement with this velocity (units per second), then the context is rebuilt.
    virtual void UpdateWithVelocity(Vec2 a_Velocity) = 0;
    // Rebuild the collision context from the current pose.
    virtual void UpdateContextInfo() = 0;
    virtual bool IsGrounded() const = 0;
    virtual CGroundedInfo& GetGroundedInfo() = 0;
    virtual bool IsCompletelyTouchingWall() const = 0;
    virtual bool IsPartiallyTouchingWall() const = 0;
    virtual CSideCastInfo& GetSideCastInfo() = 0;
    virtual bool IsTouchingEdge() const = 0;
    virtual CEdgeCastInfo& GetEdgeCastInfo() = 0;
    // A point by which a moving collider carries the body until the solver's next step.
    virtual void AddColPoint(SceneObject* a_Parent, Vec3 a_Point, Vec3 a_Normal) = 0;
    virtual void ClearColPoints() = 0;
    // Points handed to the moving-collider solver since its last step; 0 without a solver (nothing carries).
    virtual int GetColPointCount() const = 0;
    // Respawn: forget that a moving collider carried the body in the last step.
    virtual void ResetColPointHistory() {}
    virtual bool CanAlignWithNormal(Vec3 /*a_Normal*/, RotateMethod /*a_Method*/) const { return false; }
    virtual void RotateToAlignWithNormal(Vec3 /*a_Normal*/, RotateMethod /*a_Method*/) {}

    Vec2 GetVelocity() const { return m_Velocity; }
    Vec2 GetPreviousVelocity() const { return m_PrevVelocity; }
    void SetVelocity(Vec2 a_Velocity) { m_Velocity = a_Velocity; }
    LayerMask GetLayerMask() const { return m_LayerMask; }
    void ToggleCollisionsActive() { m_CollisionsActive = !m_CollisionsActive; }
    bool AreCollisionsActive() const { return m_CollisionsActive; }

    void Reflect(FieldVisitor& v) override;

    // The layers every query of this collider and its context may hit. The editor reset (scene files that
    // leave it out) makes it every layer but the character's own and "Ignore Raycast".
    LayerMask m_LayerMask = ~(Layers::Mask(31) | Layers::Mask(kIgnoreRaycastLayer));
    // Velocity left by the last move (after sliding), units per second.
    Vec2 m_Velocity;
    Vec2 m_PrevVelocity;
    bool m_CollisionsActive = true;
};

}  // namespace velmar
