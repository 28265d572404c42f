#pragma once
// A level's two target times from its recorded route: 3 stars at about 1.15-1.25 times the route and 2 stars
// at about 1.45-1.65 times, each on a multiple of 2.5 s; the route stays at least 5 % under the 3-star time.
namespace velmar::route {

inline constexpr float kTargetStep = 2.5f;
inline constexpr float kThreeStarLow = 1.15f, kThreeStarHigh = 1.25f;
inline constexpr float kTwoStarLow = 1.45f, kTwoStarHigh = 1.65f;
// The route must finish at least this far under the 3-star time.
inline constexpr float kRouteShareOfThreeStars = 0.95f;

struct StarTargets {
    float threeStars = 0;
    float twoStars = 0;
};

// The first multiple of 2.5 s at or above `low` times the route (so the lower bound always holds, and the
// upper one wherever the band holds a multiple: routes of 25 s and more for 3 stars).
StarTargets SuggestStarTargets(float routeSeconds);

}  // namespace velmar::route
