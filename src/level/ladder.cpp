/*
 * Works out a ladder's ends, bounds and closest point from its object's current pose and height.
 * The ends lie half the height to either side of the object, and a position is judged by its
 * projection on the line between them, so its sideways distance plays no part.
 */
#include "level/ladder.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

float Ladder::GetHeight() const {
    return m_ScaleToLocalScale ? m_Height * GetSceneObject().GetLocalScale().y : m_Height;
}

Vec3 Ladder::GetUpDirection() const { return GetSceneObject().GetUp(); }

Vec3 Ladder::GetLowestPoint() const {
    return GetSceneObject().GetPosition() - GetUpDirection() * (GetHeight() * 0.5f);
}

Vec3 Ladder::GetHighestPoint() const {
    return GetSceneObject().GetPosition() + GetUpDirection() * (GetHeight() * 0.5f);
}

float Ladder::HeightAlong(Vec3 a_Position) const {
    const Vec3 lowest = GetLowestPoint();
    const Vec3 along = (GetHighestPoint() - lowest).Normalized();
    // For an upright ladder of height 4 at the origin, the lowest point is at y = -2, so a
    // position at y = 1 gives 3.
    return Dot(a_Position - lowest, along);
}

bool Ladder::HasExceededUpperBound(Vec3 a_Position) const { return HeightAlong(a_Position) >= GetHeight(); }

bool Ladder::HasExceededLowerBound(Vec3 a_Position) const { return HeightAlong(a_Position) <= 0.0f; }

Vec3 Ladder::GetClosestPointOnLadder(Vec3 a_Position) const {
    const Vec3 lowest = GetLowestPoint();
    const Vec3 highest = GetHighestPoint();
    const Vec3 along = (highest - lowest).Normalized();
    const float s = Dot(a_Position - lowest, along);
    if (s <= 0.0f) return lowest;
    if (s >= GetHeight()) return highest;
    return lowest + along * s;
}

void Ladder::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Height", m_Height);
    v.Field("m_ScaleToLocalScale", m_ScaleToLocalScale);
}

VELMAR_REGISTER_COMPONENT(Ladder);

}  // namespace velmar
