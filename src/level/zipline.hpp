#pragma once
// A rope between two anchor objects that the hero hangs from (or, as a skate line, stands on) and slides
// along. All geometry is re-read from the anchors at every call, so anchors on moving objects move the rope;
// parameters run from 0 at m_Anchor1 to 1 at m_Anchor2. Every physics step the rope object is placed, turned
// and stretched so that its trigger volume covers the rope (the riding module's overlap search finds it
// there), and the carrying object m_ColPointTransform is moved to the rope's middle, so a rope on moving
// anchors carries its rider.
//
// A rope with a missing anchor or carrying object is incomplete: the riding module ignores it and it is
// neither placed nor drawn. Queries on it answer as if a missing anchor stood at the origin.
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

class Zipline : public Component {
public:
    // Places, turns and stretches the rope object around the rope; moves the carrying object.
    virtual void UpdateCollider();
    // The point at parameter a_Unitlength (clamped to [0, 1]).
    virtual Vec3 GetPositionAtUnitLength(float a_Unitlength) const;
    // The rope's up direction at a_Pos: its direction towards +x turned a quarter counter-clockwise.
    virtual Vec3 GetUpDirection(Vec3 a_Pos) const;
    // Distance from a_Pos's closest rope point to the end a_Vel travels towards (A2 when it points along the
    // rope from A1 to A2, else A1).
    virtual float GetDistToEnd(Vec3 a_Pos, Vec3 a_Vel) const;
    // The part of a_Vel along the rope.
    virtual Vec3 GetTravelVelocity(Vec3 a_Pos, Vec3 a_Vel) const;
    // The unit direction along the rope on the side a_Dir points to; for a zero a_Dir, the one towards -x.
    virtual Vec3 GetTravelDirection(Vec3 a_Pos, Vec3 a_Dir) const;
    virtual Vec3 GetClosestPointOnZipline(Vec3 a_Position) const;
    // Both anchors and the carrying object exist (a curved rope also needs its control points).
    virtual bool IsComplete() const;

    float GetDistToClosestPointOnZipline(Vec3 a_Position) const;
    // The straight line between the anchors (on a curved rope too).
    Vec3 GetLinearLine() const;
    Vec3 GetLinearNLine() const;
    float GetLength() const;
    Vec3 GetLinearRightDirection() const;
    Vec3 GetLinearUpDirection() const;
    Vec3 GetDownwardDirection(Vec3 a_Pos) const;
    SceneObject* GetColPointTransform() const { return m_ColPointTransform.Get(); }
    bool IsSkateLine() const { return m_IsSkateLine; }
    float GetLetGoDistance() const { return m_LetGoDistance; }
    Vec3 GetAnchor1Position() const;
    Vec3 GetAnchor2Position() const;

    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    // Level data. Anchors must not be children of the rope object, which is moved onto the rope.
    Ref<SceneObject> m_Anchor1;
    Ref<SceneObject> m_Anchor2;
    Ref<SceneObject> m_ColPointTransform;
    bool m_IsSkateLine = false;
    // Units: nearer than this to the end the rider travels towards, it lets go.
    float m_LetGoDistance = 0.0f;

protected:
    // The up direction of a rope running along a_Direction (zero for a zero direction).
    static Vec3 UpFromDirection(Vec3 a_Direction);
    // Turns the rope object so that its up axis is a_Up; a zero a_Up keeps the rotation it has.
    void TurnUpTo(Vec3 a_Up);
    void MoveColPointTo(Vec3 a_Position);
};

}  // namespace velmar
