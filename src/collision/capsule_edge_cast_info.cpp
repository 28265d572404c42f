#include "collision/capsule_edge_cast_info.hpp"

#include "collision/capsule_transform.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

Vec3 Along(Vec3 direction, Vec3 normal) { return CState::GetDirectionAlongNormal(direction, normal); }

}  // namespace

SceneObject* CCEdgeCastInfo::GetEdgeTransform() const { return m_EdgeTransform.Get(); }

void CCEdgeCastInfo::Init(ControlledCapsuleCollider& a_CapsuleCollider) {
    m_CapsuleCollider = &a_CapsuleCollider;
}

void CCEdgeCastInfo::UpdateWithCollisions() {
    m_HasHitEdge = false;
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return;
    CharacterQueries& queries = collider->GetQueries();
    const LayerMask mask = collider->GetLayerMask();
    const Vec3 Y = Vec3::Up();
    const float r = collider->GetRadius();
    const float hd = collider->GetEdgeCastHorizontalDistance();
    const float vd = collider->GetEdgeCastVerticalDistance();
    const float vm = collider->GetEdgeCastVerticalMargin();

    const CapsuleTransform& capsule = collider->GetCapsuleTransform();
    Vec3 H = capsule.GetUpCenter(false);
    Vec3 U = capsule.GetUpDirection();
    Vec3 R = collider->GetSceneObject().GetRight();

    // Sliding along a slanted wall, the probes tilt with it. Only a wall turns the frame: a slope the
    // character could walk on would tilt the probes up it and report a face further up as an edge.
    const CSideCastInfo& side = collider->GetSideCastInfo();
    if (side.m_HasHitSide) {
        const Vec3 sn(side.GetSideNormal().x, side.GetSideNormal().y, 0.0f);
        const Vec3 a = Along(Y, sn);
        CastHit wall;
        if (queries.Raycast(side.GetSidePoint() + sn * kWallLookOutside + a * kWallLookAbove, -sn,
                            kWallLookDistance, mask, &wall) &&
            Angle(wall.normal, Y) > collider->GetMaxGroundedAngle()) {
            const Vec3 turnedUp = Along(Y, wall.normal);
            if (turnedUp.SqrLength() > 0.0f) {
                const Quat q = Quat::FromToRotation(U, turnedUp);
                H = wall.point + q * (H - wall.point);
                U = turnedUp;
                R = Vec3(turnedUp.y, -turnedUp.x, 0.0f);
            }
        }
    }

    // Two probes down along the capsule's axis, just beyond each side, from a little above the head.
    const Vec3 T = H + U * (r + vm);
    const float probeDistance = vm + vd;
    CastHit rightHit;
    CastHit leftHit;
    const bool right = queries.Raycast(T + R * (r + hd), -U, probeDistance, mask, &rightHit) &&
                       Angle(U, rightHit.normal) < collider->GetMaxGrabAngle();
    const bool left = queries.Raycast(T - R * (r + hd), -U, probeDistance, mask, &leftHit) &&
                      Angle(U, leftHit.normal) < collider->GetMaxGrabAngle();
    if (!right && !left) return;
    const bool useLeft = left && (!right || leftHit.distance < rightHit.distance);
    CastHit G = useLeft ? leftHit : rightHit;
    const Vec3 D = useLeft ? -R : R;

    // Nothing between the head and the edge (a low ceiling, a wall).
    if (queries.Raycast(T, D, r + hd, mask)) return;

    const Vec3 A1 = Along(D, G.normal);
    Vec3 WN = Along(-A1, Y);
    CastHit face;
    if (queries.Raycast(H, A1, r + collider->GetEdgeAlignProbeDistance(), mask, &face) &&
        Angle(face.normal, Y) < collider->GetMaxEdgeAlignAngle()) {
        WN = face.normal;
    }

    const Vec3 N = Along(Y, WN);
    Vec3 HP = G.point + WN * (r + hd) - N * r;
    CastHit bulge;
    if (queries.Raycast(HP, -WN, r, mask, &bulge) && bulge.distance < r) {
        // The face bulges towards the character below the edge: slide the edge point back along the top
        // until the hanging capsule clears the face by its radius.
        const Vec3 A2 = Along(A1, G.normal);
        const float denominator = Dot(bulge.normal, -A2);
        if (denominator < kMinEdgeSlideDenominator) return;
        G.point = G.point + (-A2) * ((r - bulge.distance) / denominator);
        HP = G.point + WN * (r + hd) - N * r;
    }

    const float wallAngle = Angle(Y, WN);
    if (wallAngle > collider->GetMaxWallAngle() || wallAngle < collider->GetMaxGroundedAngle()) return;
    CapsuleTransform hanging = capsule.CreateCopy();
    hanging.SetUpCenter(HP);
    if (!hanging.CanRotate(N, RotateMethod::FromTop)) return;

    m_HasHitEdge = true;
    m_EdgePoint = G.point;
    m_EdgeNormal = G.normal;
    m_EdgeTransform = G.object;
    m_UpDirection = N;
    m_ProposedHeadPosition = HP;
    m_WallNormal = WN;
}

}  // namespace velmar
