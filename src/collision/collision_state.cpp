/*
 * Turns the raw hits of a collider's probes into answers about ground, sides and walls. The
 * collider casts the broad probes after a move and passes the hit lists in; the infos pick the
 * contact that counts and store it, and the getters read what was stored. The side info also fires
 * short rays of its own to refine the normal and to measure how much of a wall is there. Both
 * infos hold a reference to the collider and read its capsule, margins and angle limits at update
 * time, so Init must run before the first update.
 */
#include "collision/collision_state.hpp"

#include "collision/controlled_capsule_collider.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// Offsets of the two rays that check a side contact's normal just above and below it.
constexpr float kNormalCheckStandOff = 0.02f;
// With a stand-off of 0.02 and a length of 0.03, each check ray starts in front of the contact and
// ends 0.01 behind it, enough to reach the face but not a surface further back.
constexpr float kNormalCheckSpread = 0.01f;
constexpr float kNormalCheckDistance = 0.03f;
// A check ray replaces the contact when its face turns away from the cast normal by more than ~18 degrees.
constexpr float kNormalCheckSameFaceDot = 0.95f;

SceneObject* HitObject(const CastHit& hit) { return hit.object.Get(); }

}  // namespace

// The sign of the 2D cross product picks one of the two perpendiculars of the normal. On flat
// ground with normal (0, 1), direction (1, 0) gives c = 1 and the result (1, 0), while (-1, 0)
// gives c = -1 and (-1, 0). For a wall with normal (-1, 0) and direction up, c = 1 gives (0, 1),
// so the result climbs the wall.
Vec2 CState::GetDirectionAlongNormal(Vec2 a_InitialDirection, Vec2 a_Normal) {
    const float c = a_InitialDirection.x * a_Normal.y - a_InitialDirection.y * a_Normal.x;
    const Vec2 d = c < 0.0f ? Vec2{-a_Normal.y, a_Normal.x} : Vec2{a_Normal.y, -a_Normal.x};
    return d.Normalized();
}

Vec3 CState::GetDirectionAlongNormal(Vec3 a_InitialDirection, Vec3 a_Normal) {
    return Vec3(GetDirectionAlongNormal(a_InitialDirection.XY(), a_Normal.XY()));
}

// Grounded info.

void CCGroundedInfo::Init(ControlledCapsuleCollider* a_CapsuleCollider) {
    m_CapsuleCollider = a_CapsuleCollider;
}

Vec3 CCGroundedInfo::GetPoint() const { return m_IsGrounded ? m_MostValidHit.point : Vec3{}; }

// Without ground this is straight up rather than the stale normal in m_MostValidHit, so callers
// can use it unchecked.
Vec2 CCGroundedInfo::GetNormal() const { return m_IsGrounded ? m_MostValidHit.normal.XY() : Vec2::Up(); }

// Zero while airborne or without horizontal speed; otherwise a unit vector that follows the slope.
// With normal (-0.71, 0.71), speed (1, 0) gives about (0.71, 0.71), which is uphill.
Vec2 CCGroundedInfo::GetWalkDirection(Vec2 a_Speed) const {
    if (a_Speed.x == 0.0f || !m_IsGrounded) return {};
    return CState::GetDirectionAlongNormal(a_Speed, GetNormal());
}

SceneObject* CCGroundedInfo::GetGroundTransform() const { return HitObject(m_MostValidHit); }

// Unlike the getters, this casts a fresh ray, so the capsule is first brought in line with the
// object's position. The ray goes down in world space even when the capsule is tilted. A missing
// collider counts as not dangling.
bool CCGroundedInfo::IsDangling() {
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return false;
    collider->CheckForUpdatedPosition();
    const Vec3 lower = collider->m_CapsuleTransform.GetDownCenter(false);
    return !collider->GetQueries().Raycast(
        lower, -Vec3::Up(), collider->m_Radius + collider->m_GroundedMargin, collider->GetLayerMask());
}

void CCGroundedInfo::UpdateWithCollisions(const std::vector<CastHit>& a_Collisions) {
    // Flag and list are reset before any early return, so an update without a collider or without
    // usable hits ends as not grounded.
    m_ValidHits.clear();
    m_IsGrounded = false;
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return;
    const Vec3 lower = collider->m_CapsuleTransform.GetDownCenter(false);
    const Vec3 worldUp = Vec3::Up();
    for (const CastHit& hit : a_Collisions) {
        // Both tests are needed: the height test drops contacts beside or above the lower centre,
        // the angle test drops slopes too steep to stand on. The limit itself is excluded, and
        // WallCast accepts it, so one angle is never both ground and wall.
        const bool below = Dot(hit.point, worldUp) < Dot(lower, worldUp);
        const float angle = Angle(worldUp, hit.normal);
        if (below && angle < collider->m_MaximumGroundedAngle) m_ValidHits.push_back(hit);
    }
    if (m_ValidHits.empty()) return;
    size_t best = 0;
    for (size_t i = 1; i < m_ValidHits.size(); ++i) {
        // The strict comparison keeps the earlier hit when distances are equal, so the result
        // depends on the order of the hit list.
        if (m_ValidHits[i].distance < m_ValidHits[best].distance) best = i;
    }
    m_MostValidHit = m_ValidHits[best];
    m_IsGrounded = true;
}

// Side and wall info.

void CCSideCastInfo::Init(ControlledCapsuleCollider* a_CapsuleCollider) {
    m_CapsuleCollider = a_CapsuleCollider;
}

SceneObject* CCSideCastInfo::GetWallTransform() const { return HitObject(m_MostValidHit); }

void CCSideCastInfo::UpdateWithCollisions(const std::vector<CastHit>& a_LeftHitResults,
                                          const std::vector<CastHit>& a_RightHitResults) {
    // Only the flag and the count are cleared; the last contact and distance stay readable after
    // an update that finds nothing.
    m_HasHitSide = false;
    m_WallCastCount = 0;
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return;
    // Returns index 0 for an empty list, so the callers below index with it only after ruling
    // empty lists out.
    auto nearest = [](const std::vector<CastHit>& hits) {
        size_t best = 0;
        for (size_t i = 1; i < hits.size(); ++i) {
            if (hits[i].distance < hits[best].distance) best = i;
        }
        return best;
    };
    const std::vector<CastHit>* chosen = nullptr;
    if (a_LeftHitResults.empty() && a_RightHitResults.empty()) return;
    if (a_LeftHitResults.empty()) {
        chosen = &a_RightHitResults;
    } else if (a_RightHitResults.empty()) {
        chosen = &a_LeftHitResults;
    } else {
        const float left = a_LeftHitResults[nearest(a_LeftHitResults)].distance;
        const float right = a_RightHitResults[nearest(a_RightHitResults)].distance;
        // On a tie the left side wins: the right one must be strictly nearer.
        chosen = right < left ? &a_RightHitResults : &a_LeftHitResults;
    }
    m_HasHitSide = true;
    m_MostValidHit = (*chosen)[nearest(*chosen)];
    // Saved now because a check ray may replace the hit below, and its distance is measured from
    // the ray's own start, not from the capsule.
    const float castDistance = m_MostValidHit.distance;

    // The capsule cast reports a blended normal where it rests on an edge or corner; two short rays just
    // above and below the contact find the actual face.
    const Vec3 p = m_MostValidHit.point;
    const Vec3 n = m_MostValidHit.normal;
    // Up along the surface, which places the two rays above and below the contact.
    const Vec3 along = CState::GetDirectionAlongNormal(Vec3::Up(), n);
    CharacterQueries& queries = collider->GetQueries();
    const LayerMask mask = collider->GetLayerMask();
    CastHit ray1;
    CastHit ray2;
    const Vec3 start = p + n * kNormalCheckStandOff;
    const bool hit1 =
        queries.Raycast(start + along * kNormalCheckSpread, -n, kNormalCheckDistance, mask, &ray1);
    const bool hit2 =
        queries.Raycast(start - along * kNormalCheckSpread, -n, kNormalCheckDistance, mask, &ray2);
    if (hit1 && hit2) {
        const float u = Dot(n, ray1.normal);
        const float v = Dot(n, ray2.normal);
        // If either ray confirms the cast normal, the contact stays. Only when both disagree is it
        // replaced, by the one closer to the cast normal: dots of 0.7 and 0.3 choose ray1.
        if (u < kNormalCheckSameFaceDot && v < kNormalCheckSameFaceDot) m_MostValidHit = u > v ? ray1 : ray2;
    } else if (hit1) {
        if (Dot(n, ray1.normal) < kNormalCheckSameFaceDot) m_MostValidHit = ray1;
    } else if (hit2) {
        if (Dot(n, ray2.normal) < kNormalCheckSameFaceDot) m_MostValidHit = ray2;
    }
    // The side cast uses a radius reduced by this margin, so a touching wall is hit at a distance
    // of one margin. With a margin of 0.05, a cast distance of 0.08 is a gap of 0.03; a start
    // overlap gives -0.05.
    m_Distance = castDistance - collider->m_SideCastMargin;
    WallCast(m_MostValidHit);
}

void CCSideCastInfo::WallCast(const CastHit& a_SidecastHit) {
    m_WallCastCount = 0;
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return;
    const Vec3 n = a_SidecastHit.normal;
    const Vec3 p = a_SidecastHit.point;
    const float angle = Angle(Vec3::Up(), n);
    // Ground-like slopes and overhangs beyond the wall limit leave the count at 0, although
    // m_HasHitSide stays true.
    if (angle > collider->m_MaximumWallAngle || angle < collider->m_MaximumGroundedAngle) return;

    const Vec3 along = CState::GetDirectionAlongNormal(Vec3::Up(), n);
    const CapsuleTransform& capsule = collider->m_CapsuleTransform;
    const Vec3 up = capsule.GetUpDirection();
    // Classified with the centres the side probe used (standing length where there is room), so that a
    // crouched character's probes stay above the floor and cover its standing height.
    const Vec3 lower = capsule.GetDownCenter(true);
    const Vec3 upper = capsule.GetUpCenter(true);
    const float standing = collider->m_Length;
    Vec3 points[3];
    // The three points lie along the wall's own slope, one standing length apart from end to end.
    // They start at the lower centre, unless the contact is at or above the upper centre; then
    // they run down from there. For a vertical wall, a lower centre at height 0.5 and a length of
    // 1, the heights are 1.5, 0.5 and 1.
    if (Dot(p, up) <= Dot(lower, up)) {
        points[0] = lower + along * standing;
        points[1] = lower;
        points[2] = lower + along * (standing * 0.5f);
    } else if (Dot(p, up) >= Dot(upper, up)) {
        points[0] = upper - along * standing;
        points[1] = upper;
        points[2] = upper - along * (standing * 0.5f);
    } else {
        const Vec3 base = lower;
        points[0] = base + along * standing;
        points[1] = base;
        points[2] = base + along * (standing * 0.5f);
    }
    CharacterQueries& queries = collider->GetQueries();
    // Each ray starts m_WallCastMargin inside the capsule's surface and ends m_WallCastDistance
    // outside it. With radius 0.5, margin 0.1 and distance 0.2, it runs from 0.4 to 0.7 from its
    // point. Starting inside lets it hit a wall that touches the capsule.
    const float inset = collider->m_Radius - collider->m_WallCastMargin;
    const float reach = collider->m_WallCastMargin + collider->m_WallCastDistance;
    for (const Vec3& q : points) {
        if (queries.Raycast(q - n * inset, -n, reach, collider->GetLayerMask())) ++m_WallCastCount;
    }
}

// Context.

CCState::CCState() : m_EdgeCastInfo(std::make_unique<NoEdgeCastInfo>()) {}

// The edge info is not included here; the collider passes itself to that object when it creates
// it.
void CCState::Init(ControlledCapsuleCollider* a_CapsuleCollider) {
    m_GroundedInfo.Init(a_CapsuleCollider);
    m_SideCastInfo.Init(a_CapsuleCollider);
}

// Passing null brings back the default, because UpdateEdgeCastInfo and GetEdgeCastInfo dereference
// the pointer without a check.
void CCState::SetEdgeCastInfo(std::unique_ptr<CEdgeCastInfo> a_EdgeCastInfo) {
    m_EdgeCastInfo = a_EdgeCastInfo ? std::move(a_EdgeCastInfo) : std::make_unique<NoEdgeCastInfo>();
}

void CCState::CorrectCapsuleCastAll(CharacterQueries& a_Queries, Vec3 a_Bot, Vec3 a_Top, float a_Rad,
                                    Vec3 a_Direction, float a_Distance, LayerMask a_LayerMask,
                                    std::vector<CastHit>& o_Hits) {
    a_Queries.CapsuleCastAll(a_Bot, a_Top, a_Rad, a_Direction, a_Distance, a_LayerMask, o_Hits);
}

bool CCState::CorrectCapsuleCast(CharacterQueries& a_Queries, Vec3 a_Bot, Vec3 a_Top, float a_Rad,
                                 Vec3 a_Direction, float a_Distance, LayerMask a_LayerMask) {
    return a_Queries.CapsuleCastAny(a_Bot, a_Top, a_Rad, a_Direction, a_Distance, a_LayerMask);
}

}  // namespace velmar
