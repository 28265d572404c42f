#pragma once
// The collision context a collider rebuilds after every move: grounded info, side and wall info, edge info.
// Controllers and modules read it through the abstract infos; the concrete ones keep their last hits as
// plain, readable state.
#include <memory>
#include <vector>

#include "collision/character_queries.hpp"
#include "collision/edge_cast_info.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class SceneObject;

class CState {
public:
    // The unit direction along a surface with this normal, on the side a_InitialDirection points to
    // (x > 0, or x = 0, gives the right-hand side on flat ground); zero when the normal is zero.
    static Vec2 GetDirectionAlongNormal(Vec2 a_InitialDirection, Vec2 a_Normal);
    // The same in world vectors; z is ignored and the result has z = 0.
    static Vec3 GetDirectionAlongNormal(Vec3 a_InitialDirection, Vec3 a_Normal);
};

class CGroundedInfo {
public:
    virtual ~CGroundedInfo() = default;
    virtual Vec3 GetPoint() const = 0;
    virtual Vec2 GetNormal() const = 0;
    virtual Vec2 GetWalkDirection(Vec2 a_Speed) const = 0;
    // Callers ask only while grounded; after an update without ground it is the last ground found (or null).
    virtual SceneObject* GetGroundTransform() const = 0;
    virtual bool IsDangling() = 0;

    bool m_IsGrounded = false;
};

class CCGroundedInfo final : public CGroundedInfo {
public:
    Vec3 GetPoint() const override;
    Vec2 GetNormal() const override;
    Vec2 GetWalkDirection(Vec2 a_Speed) const override;
    SceneObject* GetGroundTransform() const override;
    // Nothing straight below the lower hemisphere's centre, within radius plus grounded margin.
    bool IsDangling() override;
    void Init(ControlledCapsuleCollider* a_CapsuleCollider);
    // Rebuilds the info from the ground probe's hits.
    void UpdateWithCollisions(const std::vector<CastHit>& a_Collisions);

    Ref<ControlledCapsuleCollider> m_CapsuleCollider;
    // The probe hits that counted as ground in the last update.
    std::vector<CastHit> m_ValidHits;
    // The nearest of them; kept by an update without ground.
    CastHit m_MostValidHit;
};

class CSideCastInfo {
public:
    virtual ~CSideCastInfo() = default;
    // Describe the last contact found; callers ask only while m_HasHitSide.
    virtual Vec2 GetSideNormal() const = 0;
    virtual Vec3 GetSidePoint() const = 0;
    virtual float GetDistance() const = 0;
    virtual SceneObject* GetWallTransform() const = 0;

    bool m_HasHitSide = false;
    // Wall rays that hit in the last update (0 to 3); 0 without contact or when the contact is no wall.
    int m_WallCastCount = 0;
    CastHit m_MostValidHit;
    // Gap between the capsule's surface and the chosen contact.
    float m_Distance = 0.0f;
};

class CCSideCastInfo final : public CSideCastInfo {
public:
    Vec2 GetSideNormal() const override { return m_MostValidHit.normal.XY(); }
    Vec3 GetSidePoint() const override { return m_MostValidHit.point; }
    float GetDistance() const override { return m_Distance; }
    SceneObject* GetWallTransform() const override;
    void Init(ControlledCapsuleCollider* a_CapsuleCollider);
    void UpdateWithCollisions(const std::vector<CastHit>& a_LeftHitResults,
                              const std::vector<CastHit>& a_RightHitResults);
    // Counts the three wall rays that hit the contact's surface into m_WallCastCount.
    void WallCast(const CastHit& a_SidecastHit);

    Ref<ControlledCapsuleCollider> m_CapsuleCollider;
};

class CCState : public CState {
public:
    CCState();
    void Init(ControlledCapsuleCollider* a_CapsuleCollider);
    void UpdateGroundedInfo(const std::vector<CastHit>& a_Hits) {
        m_GroundedInfo.UpdateWithCollisions(a_Hits);
    }
    void UpdateSideCastInfo(const std::vector<CastHit>& a_LeftHitResults,
                            const std::vector<CastHit>& a_RightHitResults) {
        m_SideCastInfo.UpdateWithCollisions(a_LeftHitResults, a_RightHitResults);
    }
    void UpdateEdgeCastInfo() { m_EdgeCastInfo->UpdateWithCollisions(); }
    // The edge probes are installed by the ledge code; the default never finds an edge.
    void SetEdgeCastInfo(std::unique_ptr<CEdgeCastInfo> a_EdgeCastInfo);
    CEdgeCastInfo& GetEdgeCastInfo() { return *m_EdgeCastInfo; }
    const CEdgeCastInfo& GetEdgeCastInfo() const { return *m_EdgeCastInfo; }

    // The one wrapper for capsule casts with all hits: the hits in the order the world reported them.
    static void CorrectCapsuleCastAll(CharacterQueries& a_Queries, Vec3 a_Bot, Vec3 a_Top, float a_Rad,
                                      Vec3 a_Direction, float a_Distance, LayerMask a_LayerMask,
                                      std::vector<CastHit>& o_Hits);
    static bool CorrectCapsuleCast(CharacterQueries& a_Queries, Vec3 a_Bot, Vec3 a_Top, float a_Rad,
                                   Vec3 a_Direction, float a_Distance, LayerMask a_LayerMask);

    CCGroundedInfo m_GroundedInfo;
    CCSideCastInfo m_SideCastInfo;
    std::unique_ptr<CEdgeCastInfo> m_EdgeCastInfo;
};

}  // namespace velmar
