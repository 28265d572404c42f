#pragma once
// Carries the character with the things it stands on or holds. During its step the character registers
// points on those things; at the solver's step (after the level movers moved, before the characters) each
// point reports how far its thing moved and turned since, the capsule is moved and turned the same way,
// and the points are dropped. Letting go can hand the thing's last motion over as velocity.
#include <vector>

#include "collision/col_point_receiver.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class SceneObject;

// A point on a moving thing. Instead of a tracker object parented to the thing, the point is kept in the
// thing's local frame: the same motion, without creating and destroying objects every step.
struct MovingColPoint {
    Ref<SceneObject> m_Parent;
    Vec3 m_LocalPoint;  // the point in the parent's frame
    Quat m_ParentRot;   // the parent's world rotation at registration
    Vec3 m_PrevPoint;   // world position at registration
    Quat m_PrevRot;     // the tracker's world rotation at registration (identity: trackers start unturned)
    Vec3 m_Normal;      // surface normal given at registration
    Vec3 m_PointRelativeToThis;  // the point minus the capsule's position at registration

    // Sets up the point on `parent` at the world point; false when the parent is missing.
    bool Register(SceneObject* parent, Vec3 point, Vec3 normal, Vec3 capsulePosition);
    // The parent still exists and is active: the point can be followed.
    bool IsTracked() const;
    Vec3 GetCurrentPoint() const;
    Quat GetCurrentRotation() const;
    // The thing's turn since registration as seen on its up axis.
    Quat GetTurn() const;
};

class CapsuleMovingColliderSolver : public ColPointReceiver {
public:
    // A point on a missing or inactive parent is not registered.
    void AddColPoint(SceneObject* a_Parent, Vec3 a_Point, Vec3 a_Normal) override;
    // Drops the points without carrying.
    void ClearColPoints() override;
    // Letting go: hands the last motion over as velocity when asked to.
    void ExitColpoints();
    // Respawn: forgets that the last step carried, so no old motion is handed over.
    void ResetCarryRecord() override;
    int GetColPointCount() const override { return static_cast<int>(m_ColPoints.size()); }
    const std::vector<MovingColPoint>& GetColPoints() const { return m_ColPoints; }
    Vec3 GetLastMovement() const { return m_LastMovement; }
    int GetPreviousAmountOfColPoints() const { return m_PreviousAmountOfColPoints; }

    StepPhase GetStepPhase() const override { return StepPhase::Solver; }
    void OnFixedStep() override;
    void OnLink() override;
    void Reflect(FieldVisitor& v) override;

    // Settings.
    Ref<ControlledCapsuleCollider> m_ControlledCollider;  // default: the one on the same object
    bool m_ApplyRotationCorrection = true;
    bool m_ApplyLastMovementAsVelocity = false;
    bool m_DisableDownwardsLastMovement = false;
    bool m_UseEscapeAcceleration = false;
    float m_EscapeAcceleration = 10.0f;  // units per second of velocity change within one step

private:
    std::vector<MovingColPoint> m_ColPoints;
    struct Carry {
        Vec3 motion;   // the capsule motion the point asks for
        bool applies;  // false when an earlier point asked for the same motion
    };
    std::vector<Carry> m_Carries;  // scratch, reused every step
    int m_PreviousAmountOfColPoints = 0;
    Vec3 m_LastMovement;
};

// Points that ask for the same capsule motion (two points on one rigid thing, a ladder on a moving platform
// holding the hero that also stands on the platform) carry once: this is how close the motions must be.
inline constexpr float kSameCarrySqrEpsilon = 1e-10f;

}  // namespace velmar
