#pragma once
// How far from the origin the physics world reaches. Positions are 32-bit floats: beyond 2^17 units a float
// steps by more than the broadphase slack (kBroadphaseSlack, 0.01), so contacts and the tree's bounds stop
// meaning anything, and the tree's rebuild misbehaves on huge or infinite boxes. Every collider's world
// bounds must lie inside this cube; levels span a few thousand units.
#include <cmath>

#include "platform/math.hpp"

namespace velmar {

inline constexpr float kMaxWorldCoordinate = 100000.0f;

inline bool InsideWorldBounds(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxWorldCoordinate; }
inline bool InsideWorldBounds(Vec3 v) {
    return InsideWorldBounds(v.x) && InsideWorldBounds(v.y) && InsideWorldBounds(v.z);
}

}  // namespace velmar
