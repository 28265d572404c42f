/*
 * Answers geometric queries about a straight rope between two anchors and keeps the rope object
 * fitted to it. The queries build on GetLinearLine, which reads the anchors afresh, so no cached
 * geometry can go stale. OnCreate fits the object once before the first step and OnFixedStep
 * repeats it; both go through the virtual UpdateCollider, so a derived rope's own version runs
 * instead.
 */
#include "level/zipline.hpp"

#include <algorithm>

#include "platform/registry.hpp"

namespace velmar {

Vec3 Zipline::GetAnchor1Position() const {
    const SceneObject* a = m_Anchor1.Get();
    return a ? a->GetPosition() : Vec3::Zero();
}

Vec3 Zipline::GetAnchor2Position() const {
    const SceneObject* a = m_Anchor2.Get();
    return a ? a->GetPosition() : Vec3::Zero();
}

bool Zipline::IsComplete() const { return m_Anchor1 && m_Anchor2 && m_ColPointTransform; }

Vec3 Zipline::GetLinearLine() const { return GetAnchor2Position() - GetAnchor1Position(); }

Vec3 Zipline::GetLinearNLine() const { return GetLinearLine().Normalized(); }

float Zipline::GetLength() const { return GetLinearLine().Length(); }

// Makes the direction independent of which anchor comes first. A vertical rope has x = 0 and takes
// the negated branch, so (0, 1, 0) gives (0, -1, 0).
Vec3 Zipline::GetLinearRightDirection() const {
    const Vec3 n = GetLinearNLine();
    return n.x > 0.0f ? n : -n;
}

// Flipping to +x first gives both directions of a rope the same up: (0.6, 0.8, 0) and (-0.6, -0.8,
// 0) both yield (-0.8, 0.6, 0).
Vec3 Zipline::UpFromDirection(Vec3 a_Direction) {
    const Vec3 r = a_Direction.x > 0.0f ? a_Direction : -a_Direction;
    return {-r.y, r.x, r.z};
}

Vec3 Zipline::GetLinearUpDirection() const { return UpFromDirection(GetLinearNLine()); }

// A level rope has no lower end; it gets the direction towards -x.
Vec3 Zipline::GetDownwardDirection(Vec3 /*a_Pos*/) const {
    const Vec3 r = GetLinearRightDirection();
    return r.y < 0.0f ? r : -r;
}

Vec3 Zipline::GetPositionAtUnitLength(float a_Unitlength) const {
    return GetAnchor1Position() + GetLinearLine() * Clamp01(a_Unitlength);
}

Vec3 Zipline::GetUpDirection(Vec3 /*a_Pos*/) const { return GetLinearUpDirection(); }

// Projects onto the line and clamps to its ends: on a rope from (0, 0, 0) to (10, 0, 0), the point
// (12, 3, 0) projects to 12, is clamped to 10 and gives the second anchor.
Vec3 Zipline::GetClosestPointOnZipline(Vec3 a_Position) const {
    const Vec3 a1 = GetAnchor1Position();
    const Vec3 n = GetLinearNLine();
    return a1 + n * std::clamp(Dot(n, a_Position - a1), 0.0f, GetLength());
}

float Zipline::GetDistToClosestPointOnZipline(Vec3 a_Position) const {
    return Distance(a_Position, GetClosestPointOnZipline(a_Position));
}

// Measured from the closest rope point, so hanging below the rope adds nothing. At 7 on a rope of
// length 10, moving towards the second anchor gives 3, towards the first 7. A zero velocity counts
// as towards the first.
float Zipline::GetDistToEnd(Vec3 a_Pos, Vec3 a_Vel) const {
    const Vec3 end = Dot(a_Vel, GetLinearNLine()) > 0.0f ? GetAnchor2Position() : GetAnchor1Position();
    return Distance(GetClosestPointOnZipline(a_Pos), end);
}

Vec3 Zipline::GetTravelVelocity(Vec3 /*a_Pos*/, Vec3 a_Vel) const {
    const Vec3 r = GetLinearRightDirection();
    return r * Dot(a_Vel, r);
}

Vec3 Zipline::GetTravelDirection(Vec3 /*a_Pos*/, Vec3 a_Dir) const {
    const Vec3 r = GetLinearRightDirection();
    return Dot(a_Dir, r) > 0.0f ? r : -r;
}

void Zipline::TurnUpTo(Vec3 a_Up) {
    // A rope whose anchors meet has no direction: turning its volume to a zero up axis would break it.
    if (a_Up.Normalized() == Vec3::Zero()) return;
    GetSceneObject().SetRotation(Quat::FromToRotation(Vec3::Up(), a_Up));
}

void Zipline::MoveColPointTo(Vec3 a_Position) {
    if (SceneObject* point = m_ColPointTransform.Get()) point->SetPosition(a_Position);
}

void Zipline::UpdateCollider() {
    if (!IsComplete()) return;
    SceneObject& object = GetSceneObject();
    const Vec3 line = GetLinearLine();
    object.SetPosition(GetAnchor1Position() + line * 0.5f);
    TurnUpTo(GetLinearUpDirection());
    const Vec3 scale = object.GetLocalScale();
    // The local x scale becomes the rope's length, so the volume fits when it is one unit long in
    // x and no parent scales it.
    object.SetLocalScale({line.Length(), scale.y, scale.z});
    MoveColPointTo(object.GetPosition());
}

void Zipline::OnCreate() { UpdateCollider(); }

void Zipline::OnFixedStep() { UpdateCollider(); }

void Zipline::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Anchor1", m_Anchor1);
    v.Field("m_Anchor2", m_Anchor2);
    v.Field("m_ColPointTransform", m_ColPointTransform);
    v.Field("m_IsSkateLine", m_IsSkateLine);
    v.Field("m_LetGoDistance", m_LetGoDistance);
}

VELMAR_REGISTER_COMPONENT(Zipline);

}  // namespace velmar
