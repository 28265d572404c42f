/*
 * Answers where a position lies relative to a flat rectangle. The edge midpoints are derived from
 * the object's position, axes and scaled size, and a position is projected onto the axes from the
 * left-most and lowest of them. The bounds tests and the closest point are built on those two
 * projections. Nothing is cached, so the answers follow the object as it moves.
 */
#include "level/net.hpp"

#include <algorithm>

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

float Net::GetWidth() const {
    return m_ScaleToLocalScale ? m_Width * GetSceneObject().GetLocalScale().x : m_Width;
}

float Net::GetHeight() const {
    return m_ScaleToLocalScale ? m_Height * GetSceneObject().GetLocalScale().y : m_Height;
}

Vec3 Net::GetUpDirection() const { return GetSceneObject().GetUp(); }

Vec3 Net::GetRightDirection() const { return GetSceneObject().GetRight(); }

Vec3 Net::GetLowestPoint() const {
    return GetSceneObject().GetPosition() - GetUpDirection() * (GetHeight() * 0.5f);
}

Vec3 Net::GetHighestPoint() const {
    return GetSceneObject().GetPosition() + GetUpDirection() * (GetHeight() * 0.5f);
}

Vec3 Net::GetLeftMostPoint() const {
    return GetSceneObject().GetPosition() - GetRightDirection() * (GetWidth() * 0.5f);
}

Vec3 Net::GetRightMostPoint() const {
    return GetSceneObject().GetPosition() + GetRightDirection() * (GetWidth() * 0.5f);
}

// For a net 4 wide, a position 1 unit right of the centre gives 3, since the left edge lies 2
// units left of the centre. Distance in front of or behind the net does not count.
float Net::Across(Vec3 a_Position) const { return Dot(a_Position - GetLeftMostPoint(), GetRightDirection()); }

float Net::Up(Vec3 a_Position) const { return Dot(a_Position - GetLowestPoint(), GetUpDirection()); }

bool Net::HasExceededUpperBound(Vec3 a_Position) const { return Up(a_Position) > GetHeight(); }

bool Net::HasExceededLowerBound(Vec3 a_Position) const { return Up(a_Position) < 0.0f; }

// The far edge itself has not exceeded the bounds, yet IsInBounds rejects it: at width 4, h = 4 is
// false in both tests. One is not the negation of the other.
bool Net::HasExceededHorizontalBounds(Vec3 a_Position) const {
    const float h = Across(a_Position);
    return h < 0.0f || h > GetWidth();
}

bool Net::IsInBounds(Vec3 a_Position) const {
    const float h = Across(a_Position);
    const float v = Up(a_Position);
    return h >= 0.0f && v >= 0.0f && h < GetWidth() && v < GetHeight();
}

Vec3 Net::GetClosestPointOnNet(Vec3 a_Position) const {
    const float w = GetWidth();
    const float hgt = GetHeight();
    // Clamped with min/max rather than std::clamp: a negative extent (bad level data) must not be undefined.
    const float h = std::min(std::max(Across(a_Position), 0.0f), w);
    const float v = std::min(std::max(Up(a_Position), 0.0f), hgt);
    // Turns corner coordinates back into offsets from the centre: with w = 4, a clamped h of 4
    // becomes +2 along the right axis.
    return GetSceneObject().GetPosition() + GetRightDirection() * (h - w * 0.5f) +
           GetUpDirection() * (v - hgt * 0.5f);
}

void Net::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Width", m_Width);
    v.Field("m_Height", m_Height);
    v.Field("m_ScaleToLocalScale", m_ScaleToLocalScale);
}

VELMAR_REGISTER_COMPONENT(Net);

}  // namespace velmar
