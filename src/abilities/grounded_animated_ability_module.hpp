#pragma once
// The base of path-driven abilities: the module builds a path of capsule poses before it starts (in its
// applicability test), then plays it on the live capsule in time, without physics, carried along by the
// object that owns the path's reference point when that object moves or turns.
#include "abilities/grounded_controller_ability_module.hpp"
#include "collision/capsule_movement_path.hpp"
#include "collision/capsule_moving_collider_solver.hpp"

namespace velmar {

class GroundedAnimatedAbilityModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    // Fills m_Path from the current pose. Base: nothing.
    virtual void GeneratePath() {}

    const CapsuleMovementPath& GetPath() const { return m_Path; }
    double GetStartTime() const { return m_StartTime; }
    bool HasReferencePoint() const { return m_HasReferencePoint; }
    // The reference point's object still exists and is active.
    bool IsReferenceTracked() const;

protected:
    double Now() const;
    // The path's time is up (within the clock's rounding).
    bool IsTimeUp() const;
    // Ties the path to a point on a_Owner, which then carries it; a missing owner ties nothing.
    void SetReferencePoint(SceneObject* a_Owner, Vec3 a_Point, Vec3 a_Normal);
    void ClearReferencePoint() { m_HasReferencePoint = false; }
    // The reference object's turn since the path started, as seen on its up axis.
    Quat GetReferenceTiltSinceStart() const;

    CapsuleMovementPath m_Path;
    double m_StartTime = 0.0;
    double m_TransitionStartTime = 0.0;
    bool m_WasInterrupted = false;

private:
    // Shifts and turns the path (and the capsule when a_MoveCapsule) with the reference object's motion
    // since the last step, about the object's current position, then takes that as the new last pose.
    void CarryWithReference(bool a_MoveCapsule);

    // A point fixed to the object that carries the path, in the moving-collider convention: its offset
    // m_PointRelativeToThis is the point minus the capsule's position.
    MovingColPoint m_ReferencePoint;
    bool m_HasReferencePoint = false;
    Quat m_ReferenceStartRotation;
};

}  // namespace velmar
