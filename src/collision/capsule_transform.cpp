/*
 * Holds a capsule pose as a middle point, an axis and a length, and keeps changing it apart from
 * checking it: the Can methods alter nothing, and the methods that change the pose do not ask them
 * first. Changes end in WritePosition or WriteRotation, which reach the scene object only for a
 * live capsule. Checks build the two centres of the pose in question and hand them to the
 * collider's queries. SetLength also records a resize method, from which the centre getters later
 * tell where the standing capsule would be.
 */
#include "collision/capsule_transform.hpp"

#include <array>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/scene.hpp"

namespace velmar {

// The parameter only selects the overload. The names stand in the order of the enumerator values,
// and the array is static so that the returned span stays valid.
std::span<const std::string_view> EnumNames(CapsuleResizeMethod) {
    static constexpr std::array<std::string_view, 4> kNames = {"FromCenter", "FromBottom", "FromTop", "None"};
    return kNames;
}

std::span<const std::string_view> EnumNames(RotateMethod) {
    static constexpr std::array<std::string_view, 3> kNames = {"FromCenter", "FromBottom", "FromTop"};
    return kNames;
}

Vec3 PlanarDirection(Vec3 a_Direction) {
    const Vec3 planar{a_Direction.x, a_Direction.y, 0.0f};
    // Tested after z is dropped, so a non-finite z alone does no harm: (3, 4, z) gives (0.6, 0.8,
    // 0) for whatever z.
    if (!IsFinite(planar)) return {};
    return planar.Normalized();
}

ControlledCapsuleCollider* CapsuleTransform::GetCollider() const { return m_CapsuleCollider.Get(); }

bool CapsuleTransform::IsLive() const { return !m_IsCopy && m_CapsuleCollider.Get() != nullptr; }

void CapsuleTransform::SetCollider(ControlledCapsuleCollider* a_Collider) { m_CapsuleCollider = a_Collider; }

Quat CapsuleTransform::GetRotation() const { return LookRotation(Vec3::Forward(), m_UpDirection); }

// Example: standing length 1, shortened to 0.4 from the bottom, lower centre at height 0. The
// current upper centre is at 0.4; the standing one is at 1 and is returned only if the resize
// check finds room.
Vec3 CapsuleTransform::GetUpCenter(bool a_UseOriginalLength) const {
    const Vec3 current = m_Position + m_UpDirection * (m_Length * 0.5f);
    const ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!a_UseOriginalLength || !collider) return current;
    const float standing = collider->m_Length;
    if (m_Length == standing) return current;
    switch (m_LastResizeMethod) {
        case CapsuleResizeMethod::FromCenter:
            // Growth about the middle is answered without a room check, unlike growth from the
            // bottom.
            return m_Position + m_UpDirection * (standing * 0.5f);
        case CapsuleResizeMethod::FromBottom:
            if (collider->m_CapsuleTransform.CanBeResized(standing, CapsuleResizeMethod::FromBottom)) {
                return GetDownCenter(false) + m_UpDirection * standing;
            }
            return current;
        default:
            return current;
    }
}

Vec3 CapsuleTransform::GetDownCenter(bool a_UseOriginalLength) const {
    const Vec3 current = m_Position - m_UpDirection * (m_Length * 0.5f);
    const ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!a_UseOriginalLength || !collider) return current;
    const float standing = collider->m_Length;
    if (m_Length == standing) return current;
    switch (m_LastResizeMethod) {
        case CapsuleResizeMethod::FromCenter:
            return m_Position - m_UpDirection * (standing * 0.5f);
        case CapsuleResizeMethod::FromTop:
            if (collider->m_CapsuleTransform.CanBeResized(standing, CapsuleResizeMethod::FromTop)) {
                return GetUpCenter(false) - m_UpDirection * standing;
            }
            return current;
        // After a resize from the bottom the lower centre has not moved, so the current one is
        // already the standing one.
        default:
            return current;
    }
}

void CapsuleTransform::SetPosition(Vec3 a_Position) {
    m_Position = a_Position;
    WritePosition();
}

void CapsuleTransform::Move(Vec3 a_Movement) {
    m_Position += Vec3{a_Movement.x, a_Movement.y, 0.0f};
    WritePosition();
}

void CapsuleTransform::SetUpCenter(Vec3 a_Position) {
    // Shifts the whole capsule by the gap between the wanted and the present upper centre; axis
    // and length stay. With the middle at height 0 and length 2, asking for 3 moves the middle to
    // 2.
    m_Position += a_Position - (m_Position + m_UpDirection * (m_Length * 0.5f));
    WritePosition();
    WriteRotation();
}

void CapsuleTransform::SetDownCenter(Vec3 a_Position) {
    m_Position += a_Position - (m_Position - m_UpDirection * (m_Length * 0.5f));
    WritePosition();
    WriteRotation();
}

void CapsuleTransform::SetUpDirection(Vec3 a_NewUpDirection) {
    const Vec3 up = PlanarDirection(a_NewUpDirection);
    if (up == Vec3::Zero()) return;
    m_UpDirection = up;
    WriteRotation();
}

void CapsuleTransform::Rotate(Vec3 a_NewUpDirection, RotateMethod a_Method) {
    const Vec3 up = PlanarDirection(a_NewUpDirection);
    if (up == Vec3::Zero()) return;
    if (a_Method != RotateMethod::FromCenter) {
        // The pivot and the turn must be taken from the old axis, so m_UpDirection changes only
        // afterwards. Middle (0, 1, 0), length 2, turned from +y to +x about the bottom: the pivot
        // is the origin, the middle goes to (1, 0, 0) and the lower centre stays put.
        const Vec3 pivot = a_Method == RotateMethod::FromBottom ? GetDownCenter(false) : GetUpCenter(false);
        const Quat q = Quat::FromToRotation(m_UpDirection, up);
        m_Position = pivot + q * (m_Position - pivot);
    }
    m_UpDirection = up;
    WritePosition();
    WriteRotation();
}

void CapsuleTransform::SetLength(float a_Length, CapsuleResizeMethod a_Method,
                                 CapsuleResizeMethod a_RestoreMethod) {
    if (!IsFinite(a_Length)) return;
    if (a_Method == CapsuleResizeMethod::FromTop) {
        // Finds the fixed upper centre with the old length, then steps down half the new one, so
        // m_Length must not change before this. From length 2 to 1 with the middle at 0, the top
        // stays at 1 and the middle rises to 0.5.
        m_Position = m_Position + m_UpDirection * (m_Length * 0.5f) - m_UpDirection * (a_Length * 0.5f);
    } else if (a_Method == CapsuleResizeMethod::FromBottom) {
        m_Position = (m_Position - m_UpDirection * (m_Length * 0.5f)) + m_UpDirection * (a_Length * 0.5f);
    }
    m_Length = a_Length;
    // A different restore method makes the centre getters foresee the capsule growing back another
    // way than it shrank. If both are None, they keep returning the current centres.
    m_LastResizeMethod = a_RestoreMethod == CapsuleResizeMethod::None ? a_Method : a_RestoreMethod;
    WritePosition();
}

void CapsuleTransform::OverrideValues(const CapsuleTransform& a_ToCopyFrom) {
    // The link is taken over before the writes below, so they go to the source's collider.
    m_CapsuleCollider = a_ToCopyFrom.m_CapsuleCollider;
    m_Position = a_ToCopyFrom.m_Position;
    m_UpDirection = a_ToCopyFrom.m_UpDirection;
    m_Length = a_ToCopyFrom.m_Length;
    m_LastResizeMethod = a_ToCopyFrom.m_LastResizeMethod;
    WritePosition();
    WriteRotation();
}

CapsuleTransform CapsuleTransform::CreateCopy() const {
    CapsuleTransform copy;
    copy.m_IsCopy = true;
    copy.OverrideValues(*this);
    return copy;
}

bool CapsuleTransform::OverlapsAnything(Vec3 a_Bottom, Vec3 a_Top, float a_Radius) const {
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    // Without a collider nothing can be asked and the answer is "no overlap". The feasibility
    // checks negate this result, so they test for the collider themselves first.
    if (!collider) return false;
    return collider->GetQueries().CheckCapsule(a_Bottom, a_Top, a_Radius, collider->GetLayerMask());
}

bool CapsuleTransform::CanExistHere() const {
    const ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return false;
    // The reduced radius keeps surfaces that merely touch the capsule, or reach in by less than
    // the margin, from counting.
    return !OverlapsAnything(GetDownCenter(false), GetUpCenter(false),
                             collider->m_Radius - collider->m_RotateCastMargin);
}

bool CapsuleTransform::CanMove(Vec3 a_Movement, bool a_UseMargin) const {
    ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return false;
    const Vec3 planar{a_Movement.x, a_Movement.y, 0.0f};
    const float len = planar.Length();
    const Vec3 dir = planar.Normalized();
    // Nothing to move: nothing can block it (and the world takes no zero direction).
    if (dir == Vec3::Zero()) return true;
    const float margin = collider->m_MovementCapsuleCastMargin;
    const float radius =
        a_UseMargin ? collider->m_Radius - collider->m_OptionalMoveCastMargin : collider->m_Radius;
    // The sweep starts one margin behind and runs one margin longer, so it still ends at the
    // target: for a move of 1 and a margin of 0.1 it covers -0.1 to 1. A surface already touching
    // the capsule then lies ahead of the start.
    const Vec3 back = dir * margin;
    return !collider->GetQueries().CapsuleCastAny(GetDownCenter(false) - back, GetUpCenter(false) - back,
                                                  radius, dir, len + margin, collider->GetLayerMask());
}

bool CapsuleTransform::CanRotate(Vec3 a_NewUpDirection, RotateMethod a_Method) const {
    const ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (!collider) return false;
    const Vec3 up = PlanarDirection(a_NewUpDirection);
    // An unusable direction counts as not possible here, while Rotate silently ignores it.
    if (up == Vec3::Zero()) return false;
    const float radius = collider->m_Radius - collider->m_RotateCastMargin;
    const Quat q = Quat::FromToRotation(m_UpDirection, up);
    switch (a_Method) {
        case RotateMethod::FromBottom: {
            const Vec3 b = GetDownCenter(false);
            // The turned and normalized half axis, stretched to the full length, leads from the
            // fixed centre to the far one, the same pose Rotate would produce.
            return !OverlapsAnything(b, b + (q * (m_Position - b)).Normalized() * m_Length, radius);
        }
        case RotateMethod::FromTop: {
            const Vec3 t = GetUpCenter(false);
            return !OverlapsAnything(t + (q * (m_Position - t)).Normalized() * m_Length, t, radius);
        }
        case RotateMethod::FromCenter:
        default: {
            const Vec3 half = up * (m_Length * 0.5f);
            return !OverlapsAnything(m_Position - half, m_Position + half, radius);
        }
    }
}

bool CapsuleTransform::CanBeResized(float a_Length, CapsuleResizeMethod a_Method) const {
    const ControlledCapsuleCollider* collider = m_CapsuleCollider.Get();
    if (a_Method == CapsuleResizeMethod::None) return true;
    if (!collider) return false;
    // Bottom and top resizes are always about the collider's live capsule, also when asked of a copy.
    const CapsuleTransform& live = collider->m_CapsuleTransform;
    const Vec3 up = live.m_UpDirection;
    switch (a_Method) {
        case CapsuleResizeMethod::FromCenter: {
            // Uses this object's own middle but the live capsule's axis, and the full radius
            // without the resize margin.
            const Vec3 half = up * (a_Length * 0.5f);
            return !OverlapsAnything(m_Position - half, m_Position + half, collider->m_Radius);
        }
        case CapsuleResizeMethod::FromBottom: {
            const Vec3 b = live.GetDownCenter(false);
            // The whole resized capsule is tested, not just the added part; the margin keeps
            // ground touching the fixed end from blocking it.
            return !OverlapsAnything(b, b + up * a_Length, collider->m_Radius - collider->m_ResizeCastMargin);
        }
        case CapsuleResizeMethod::FromTop: {
            const Vec3 t = live.GetUpCenter(false);
            return !OverlapsAnything(t, t - up * a_Length, collider->m_Radius - collider->m_ResizeCastMargin);
        }
        default:
            return true;
    }
}

bool CapsuleTransform::IsBeingSquished(float a_SquishRadius) const {
    return OverlapsAnything(GetDownCenter(false), GetUpCenter(false), a_SquishRadius);
}

void CapsuleTransform::WritePosition() const {
    // Copies and unlinked capsules stop here, so their changes stay in the object.
    if (!IsLive()) return;
    m_CapsuleCollider->GetSceneObject().SetPosition(m_Position);
}

void CapsuleTransform::WriteRotation() const {
    if (!IsLive()) return;
    m_CapsuleCollider->GetSceneObject().SetRotation(GetRotation());
}

}  // namespace velmar
