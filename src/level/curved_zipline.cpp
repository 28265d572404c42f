/*
 * Answers zipline queries for a cubic Bezier curve that has the anchors as its ends and two more
 * objects as control points. GetUnitPositionOnZipline turns a position into a curve parameter by
 * sampling, and the closest point, the tangent and the travel queries build on that parameter. The
 * result is not stored, so each of these queries repeats the search.
 */
#include "level/curved_zipline.hpp"

#include <algorithm>

#include "platform/registry.hpp"

namespace velmar {

Vec3 CurvedZipline::GetBP1Position() const {
    const SceneObject* p = m_BP1.Get();
    return p ? p->GetPosition() : Vec3::Zero();
}

Vec3 CurvedZipline::GetBP2Position() const {
    const SceneObject* p = m_BP2.Get();
    return p ? p->GetPosition() : Vec3::Zero();
}

bool CurvedZipline::IsComplete() const { return Zipline::IsComplete() && m_BP1 && m_BP2; }

Vec3 CurvedZipline::GetPositionAtUnitLength(float a_Unitlength) const {
    const float u = Clamp01(a_Unitlength);
    const float v = 1.0f - u;
    // At u = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
    return GetAnchor1Position() * (v * v * v) + GetBP1Position() * (3.0f * u * v * v) +
           GetBP2Position() * (3.0f * u * u * v) + GetAnchor2Position() * (u * u * u);
}

float CurvedZipline::StepBezier(Vec3 a_Pos, float a_Start, float a_End, float a_Step, float a_MaxError,
                                int a_Iterations) const {
    for (;;) {
        const float lo = Clamp01(a_Start);
        const float hi = Clamp01(a_End);
        // If no sample is nearer than this, the result stays at the start of the scan.
        float bestDistance = 1000.0f;
        float result = lo;
        if (lo <= hi) {
            // Accumulated in single precision: the first scan ends just above 1 without sampling 1 itself.
            for (float t = lo; t <= hi; t += a_Step) {
                const float d = Distance(a_Pos, GetPositionAtUnitLength(t));
                if (d < bestDistance) {
                    bestDistance = d;
                    result = t;
                }
            }
        }
        // Counting from 0, this allows at most four scans, with steps of 0.05, 0.005, 0.0005 and
        // 0.00005 from the usual start.
        if (a_Iterations > 2 || bestDistance <= a_MaxError) return result;
        // The next scan covers one old step to either side: a best sample at 0.4 with step 0.05
        // gives 0.35 to 0.45. The clamps above keep it on the curve.
        a_Start = result - a_Step;
        a_End = result + a_Step;
        a_Step *= 0.1f;
        ++a_Iterations;
    }
}

float CurvedZipline::GetUnitPositionOnZipline(Vec3 a_Pos) const {
    return StepBezier(a_Pos, 0.0f, 1.0f, kBezierScanStep, kBezierMaxError, 0);
}

Vec3 CurvedZipline::GetTangent(Vec3 a_Pos) const {
    const float u = GetUnitPositionOnZipline(a_Pos);
    // Both parameters are clamped, so at an end the secant becomes one-sided: u = 0 spans 0 to
    // 0.01.
    return (GetPositionAtUnitLength(u + kTangentHalfSpan) - GetPositionAtUnitLength(u - kTangentHalfSpan))
        .Normalized();
}

Vec3 CurvedZipline::GetClosestPointOnZipline(Vec3 a_Position) const {
    return GetPositionAtUnitLength(GetUnitPositionOnZipline(a_Position));
}

Vec3 CurvedZipline::GetUpDirection(Vec3 a_Pos) const { return UpFromDirection(GetTangent(a_Pos)); }

Vec3 CurvedZipline::GetTravelVelocity(Vec3 a_Pos, Vec3 a_Vel) const {
    const Vec3 t = GetTangent(a_Pos);
    return t * Dot(a_Vel, t);
}

Vec3 CurvedZipline::GetTravelDirection(Vec3 a_Pos, Vec3 a_Dir) const {
    const Vec3 t = GetTangent(a_Pos);
    // A direction square to the curve, or zero, counts as travel towards anchor 1; GetDistToEnd
    // breaks the tie the same way.
    return Dot(a_Dir, t) > 0.0f ? t : -t;
}

float CurvedZipline::GetDistToEnd(Vec3 a_Pos, Vec3 a_Vel) const {
    const Vec3 end = Dot(a_Vel, GetTangent(a_Pos)) > 0.0f ? GetAnchor2Position() : GetAnchor1Position();
    return Distance(GetClosestPointOnZipline(a_Pos), end);
}

void CurvedZipline::UpdateCollider() {
    // An unset control point reads as the world origin and would stretch the box to it.
    if (!IsComplete()) return;
    // A Bezier curve stays within the hull of its four points, so their box encloses it without
    // sampling.
    const Vec3 points[] = {GetAnchor1Position(), GetAnchor2Position(), GetBP1Position(), GetBP2Position()};
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 size = hi - lo;
    SceneObject& object = GetSceneObject();
    object.SetPosition(lo + size * 0.5f);
    TurnUpTo(Vec3::Up());
    const Vec3 scale = object.GetLocalScale();
    object.SetLocalScale({size.x + kCurvedColliderPadding, size.y + kCurvedColliderPadding, scale.z});
    MoveColPointTo(object.GetPosition());
}

void CurvedZipline::Reflect(FieldVisitor& v) {
    Zipline::Reflect(v);
    v.Field("m_BP1", m_BP1);
    v.Field("m_BP2", m_BP2);
}

VELMAR_REGISTER_COMPONENT(CurvedZipline);

}  // namespace velmar
