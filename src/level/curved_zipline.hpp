#pragma once
// A zipline bent into a cubic Bezier curve through two control objects: m_BP1 next to m_Anchor1, m_BP2 next
// to m_Anchor2. The closest point is found by sampling the curve (StepBezier); directions come from the
// curve's local tangent. The straight-line queries of Zipline keep their straight meaning between the
// anchors.
#include "level/zipline.hpp"

namespace velmar {

class CurvedZipline : public Zipline {
public:
    // Places the rope object at the middle of the box around the four points, upright, scaled to cover it.
    void UpdateCollider() override;
    // B(u), u clamped to [0, 1].
    Vec3 GetPositionAtUnitLength(float a_Unitlength) const override;
    Vec3 GetUpDirection(Vec3 a_Pos) const override;
    // The straight-line distance from the closest curve point to the end (not the length along the curve).
    float GetDistToEnd(Vec3 a_Pos, Vec3 a_Vel) const override;
    Vec3 GetTravelVelocity(Vec3 a_Pos, Vec3 a_Vel) const override;
    Vec3 GetTravelDirection(Vec3 a_Pos, Vec3 a_Dir) const override;
    Vec3 GetClosestPointOnZipline(Vec3 a_Position) const override;
    bool IsComplete() const override;

    // The curve parameter nearest to a_Pos.
    float GetUnitPositionOnZipline(Vec3 a_Pos) const;
    // The curve parameter nearest to a_Pos by repeated sampling: a scan from a_Start to a_End in steps of
    // a_Step, then (unless the best sample is within a_MaxError or three refinements were made) a scan a
    // tenth as fine around the best sample.
    float StepBezier(Vec3 a_Pos, float a_Start, float a_End, float a_Step, float a_MaxError,
                     int a_Iterations) const;
    // The unit tangent of the curve at the parameter nearest to a_Pos (zero when it has no length).
    Vec3 GetTangent(Vec3 a_Pos) const;

    void Reflect(FieldVisitor& v) override;

    // Level data.
    Ref<SceneObject> m_BP1;
    Ref<SceneObject> m_BP2;

private:
    Vec3 GetBP1Position() const;
    Vec3 GetBP2Position() const;
};

// The scan StepBezier starts with, and when it stops refining.
inline constexpr float kBezierScanStep = 0.05f;
inline constexpr float kBezierMaxError = 0.001f;
// Half the parameter span of the tangent's secant.
inline constexpr float kTangentHalfSpan = 0.01f;
// The rope object's box is this much larger than the points' box on each in-plane axis.
inline constexpr float kCurvedColliderPadding = 0.5f;

}  // namespace velmar
