#pragma once
// The character's capsule body. Once per physics step a controller or module hands it a velocity; it sweeps
// the capsule through the physics world (at most kMaxSweepCollisions casts), stops at surfaces and slides
// along them, then rebuilds the collision context in the order grounded, side and wall, edge, and hands the
// ground to the moving-collider solver as a carrying point.
#include <array>
#include <cstdint>
#include <vector>

#include "collision/capsule_transform.hpp"
#include "collision/character_queries.hpp"
#include "collision/col_point_receiver.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"

namespace velmar {

class Collider;

// One collision of a move.
struct CapsuleCollisionOccurrance {
    Ref<SceneObject> m_Transform;
    Vec3 m_Point;
    Vec3 m_Normal;
    // Displacements of this sweep iteration.
    Vec3 m_IncomingVelocity;
    Vec3 m_OutgoingVelocity;
    Vec3 m_VelocityLoss;
    // Velocities in units per second.
    Vec2 m_IncomingVelocityPure;
    Vec2 m_OutgoingVelocityPure;
    Vec2 m_VelocityLossPure;
};

inline constexpr int kMaxSweepCollisions = 15;
// Contacts more than this fraction of the cast margin behind the current position do not block.
inline constexpr float kSweepBehindFraction = 0.9f;

class ControlledCapsuleCollider : public ControlledCollider {
public:
    ControlledCapsuleCollider();
    ~ControlledCapsuleCollider() override;

    void SetPosition(Vec3 a_Position) override;
    void SetRotation(Quat a_Rotation) override;
    void UpdateWithVelocity(Vec2 a_Velocity) override;
    void UpdateContextInfo() override;
    bool IsGrounded() const override;
    CGroundedInfo& GetGroundedInfo() override;
    bool IsCompletelyTouchingWall() const override;
    bool IsPartiallyTouchingWall() const override;
    CSideCastInfo& GetSideCastInfo() override;
    bool IsTouchingEdge() const override;
    CEdgeCastInfo& GetEdgeCastInfo() override;
    void AddColPoint(SceneObject* a_Parent, Vec3 a_Point, Vec3 a_Normal) override;
    void ClearColPoints() override;
    int GetColPointCount() const override;
    bool CanAlignWithNormal(Vec3 a_Normal, RotateMethod a_Method) const override;
    void RotateToAlignWithNormal(Vec3 a_Normal, RotateMethod a_Method) override;

    // The sweep-and-slide: a_Velocity is this step's displacement, o_PureVel the velocity projected with it.
    void TryMove(Vec3 a_Velocity, Vec2& o_PureVel);
    // Takes over the scene object's position when something else moved it.
    void CheckForUpdatedPosition();
    CapsuleTransform& GetCapsuleTransform();
    CapsuleTransform GetCapsuleTransformCopy();
    // Takes over pose and length of a trial capsule, then refreshes the context.
    void ApplyCapsuleTransform(const CapsuleTransform& a_CapsuleTransform);
    bool CanBeResized(float a_Length, CapsuleResizeMethod a_Method) const;
    // No check and no context refresh: callers check with CanBeResized and refresh themselves.
    void SetLength(float a_Length, CapsuleResizeMethod a_Method, CapsuleResizeMethod a_RestoreMethod);
    float GetLength() const;
    float GetDefaultLength() const { return m_Length; }
    Vec3 GetUpDirection() const;
    Vec3 GetUpCenter(bool a_UseOriginalLength) const;
    Vec3 GetDownCenter(bool a_UseOriginalLength) const;
    void SetUpCenter(Vec3 a_Position);
    void SetDownCenter(Vec3 a_Position);
    const std::vector<CapsuleCollisionOccurrance>& GetCollisionInfo() const { return m_Collisions; }
    // The fixed step (the engine's step count) of the last move, which made the collision list; a character
    // that has not moved since keeps that list and its velocity.
    uint64_t GetCollisionInfoStep() const { return m_CollisionStep; }
    ColPointReceiver* GetMovementSolver() const { return m_CapsuleMovingColliderSolver.Get(); }
    void ResetColPointHistory() override;
    CCState& GetState() { return m_State; }
    const CCState& GetState() const { return m_State; }
    CharacterQueries& GetQueries() { return m_Queries; }
    // The hero's own physics capsule, which trigger volumes notice (on the character's layer, so the
    // character's own queries never hit it). Made (or adopted) when the collider is linked.
    Collider* GetBodyCollider() const;
    // The editor reset of the layer rules: a character on "Default" moves to layer 31, and the mask becomes
    // every layer but the character's own and "Ignore Raycast". Scene files that leave out m_LayerMask get
    // it.
    void ApplyLayerDefaults();

    float GetRadius() const { return m_Radius; }
    float GetMaxGroundedAngle() const { return m_MaximumGroundedAngle; }
    float GetMaxWallAngle() const { return m_MaximumWallAngle; }
    float GetMaxGrabAngle() const { return m_MaxGrabAngle; }
    float GetMaxEdgeAlignAngle() const { return m_MaxEdgeAlignAngle; }
    float GetWallCastDistance() const { return m_WallCastDistance; }
    float GetEdgeCastHorizontalDistance() const { return m_EdgeCastHorizontalDistance; }
    float GetEdgeCastVerticalDistance() const { return m_EdgeCastVerticalDistance; }
    float GetEdgeAlignProbeDistance() const { return m_EdgeAlignProbeDistance; }
    float GetMovementCapsuleCastMargin() const { return m_MovementCapsuleCastMargin; }
    float GetGroundedMargin() const { return m_GroundedMargin; }
    float GetSideCastMargin() const { return m_SideCastMargin; }
    float GetWallCastMargin() const { return m_WallCastMargin; }
    float GetEdgeCastVerticalMargin() const { return m_EdgeCastVerticalMargin; }
    float GetRotateCastMargin() const { return m_RotateCastMargin; }
    float GetResizeCastMargin() const { return m_ResizeCastMargin; }
    float GetOptionalMoveCastMargin() const { return m_OptionalMoveCastMargin; }

    void Reflect(FieldVisitor& v) override;
    void OnLoadedFromData(const FieldPresence& given) override;
    // Wiring: the context infos, the live capsule (length, link, pose from the scene object), the physics
    // world for the queries, and the body collider; so every other component may use the collider from its
    // own creation hook on.
    void OnLink() override;
    // The first context and the self-hit check.
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Settings (level data; the defaults are the editor reset's).
    // After a collision, a remaining displacement of this length or less ends the sweep (units).
    float m_MinimumViableVelocity = 0.01f;
    Ref<ColPointReceiver> m_CapsuleMovingColliderSolver;
    // Standing distance between the hemisphere centres, radius not included (units).
    float m_Length = 1.5f;
    float m_Radius = 0.25f;
    // Angles from straight up, degrees.
    float m_MaximumGroundedAngle = 45.5f;
    float m_MaximumWallAngle = 105.5f;
    float m_MaxGrabAngle = 45.5f;
    float m_MaxEdgeAlignAngle = 105.5f;
    // Probe reaches and margins (units).
    float m_GroundedCheckDistance = 0.05f;
    float m_SideCastDistance = 0.05f;
    float m_WallCastDistance = 0.05f;
    float m_EdgeCastHorizontalDistance = 0.07f;
    float m_EdgeCastVerticalDistance = 0.4f;
    float m_EdgeAlignProbeDistance = 1.0f;
    float m_MovementCapsuleCastMargin = 0.5f;
    float m_GroundedMargin = 0.05f;
    float m_SideCastMargin = 0.05f;
    float m_WallCastMargin = 0.25f;
    float m_EdgeCastVerticalMargin = 0.05f;
    float m_RotateCastMargin = 0.02f;
    float m_ResizeCastMargin = 0.02f;
    float m_OptionalMoveCastMargin = 0.04f;

    // State.
    std::vector<CapsuleCollisionOccurrance> m_Collisions;
    uint64_t m_CollisionStep = 0;
    CCState m_State;
    CapsuleTransform m_CapsuleTransform;

    // UpdateContextInfo calls, and the rebuilds they made: a call whose inputs (the capsule's pose, up,
    // length and resize method, the object's rotation, the layer mask, the tunables, and the colliders where
    // the last rebuild's queries reached) are unchanged keeps the context as it is.
    uint64_t GetContextRequests() const { return m_ContextRequests; }
    uint64_t GetContextRebuilds() const { return m_ContextRebuilds; }
    void ResetContextCounts() { m_ContextRequests = m_ContextRebuilds = 0; }

private:
    // Everything but the world that a rebuild reads, compared bit for bit.
    using ContextInputs = std::array<uint32_t, 40>;
    ContextInputs CurrentContextInputs() const;
    void RebuildContext();

    void LinkBodyCollider();
    void SyncBodyColliderShape();

    CharacterQueries m_Queries;
    Ref<Collider> m_BodyCollider;
    float m_BodyColliderLength = -1.0f;
    // Reused per step so a move allocates nothing.
    std::vector<CastHit> m_SweepHits;
    std::vector<CastHit> m_GroundHits;
    std::vector<CastHit> m_LeftHits;
    std::vector<CastHit> m_RightHits;
    bool m_HasContext = false;
    ContextInputs m_ContextInputs{};
    const CEdgeCastInfo* m_ContextEdgeInfo = nullptr;
    uint64_t m_ContextStamp = 0;
    CharacterQueries::Trace m_ContextTrace;
    uint64_t m_ContextRequests = 0;
    uint64_t m_ContextRebuilds = 0;
};

}  // namespace velmar
