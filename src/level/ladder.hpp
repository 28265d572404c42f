#pragma once
// A climbable straight segment along its object's up axis, centred on the object. It has no behaviour of
// its own: the climbing module asks it where it runs, read from the object's pose at the call, so a ladder
// on a moving object is followed without any bookkeeping.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class Ladder : public Component {
public:
    // m_Height, times the local scale y when m_ScaleToLocalScale.
    float GetHeight() const;
    Vec3 GetLowestPoint() const;
    Vec3 GetHighestPoint() const;
    Vec3 GetUpDirection() const;
    // At or beyond the top (inclusive).
    bool HasExceededUpperBound(Vec3 a_Position) const;
    // At or below the bottom (inclusive).
    bool HasExceededLowerBound(Vec3 a_Position) const;
    // The point of the segment at a_Position's height along it; an end beyond either end. A ladder of zero
    // height answers its one point for every position.
    Vec3 GetClosestPointOnLadder(Vec3 a_Position) const;

    void Reflect(FieldVisitor& v) override;

    // Level data. Length in world units before scaling.
    float m_Height = 0.0f;
    bool m_ScaleToLocalScale = true;

private:
    // The position's height along the ladder above its lowest point.
    float HeightAlong(Vec3 a_Position) const;
};

}  // namespace velmar
