#pragma once
// A climbable rectangle across its object's right and up axes, centred on the object. Like the ladder it
// only answers questions about itself, from the object's pose at the call. Coordinates across and up the net
// are measured from its lower left corner; the bounds are strict and the inside is half-open,
// [0, width) x [0, height).
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class Net : public Component {
public:
    // m_Width and m_Height, times the local scale x and y when m_ScaleToLocalScale.
    float GetWidth() const;
    float GetHeight() const;
    Vec3 GetLowestPoint() const;
    Vec3 GetHighestPoint() const;
    Vec3 GetLeftMostPoint() const;
    Vec3 GetRightMostPoint() const;
    Vec3 GetUpDirection() const;
    Vec3 GetRightDirection() const;
    bool HasExceededUpperBound(Vec3 a_Position) const;
    bool HasExceededLowerBound(Vec3 a_Position) const;
    bool HasExceededHorizontalBounds(Vec3 a_Position) const;
    bool IsInBounds(Vec3 a_Position) const;
    // The nearest point of the rectangle, in its plane.
    Vec3 GetClosestPointOnNet(Vec3 a_Position) const;

    void Reflect(FieldVisitor& v) override;

    // Level data: extents in world units before scaling.
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    bool m_ScaleToLocalScale = true;

private:
    // Across (from the left-most point) and up (from the lowest point).
    float Across(Vec3 a_Position) const;
    float Up(Vec3 a_Position) const;
};

}  // namespace velmar
