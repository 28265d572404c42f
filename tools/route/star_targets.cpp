/*
 * Turns a route's time into two star times by scaling it and rounding up to whole target steps.
 */
#include "route/star_targets.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::route {
namespace {

float UpToStep(float seconds) { return std::ceil(seconds / kTargetStep - 1e-4f) * kTargetStep; }

}  // namespace

StarTargets SuggestStarTargets(float routeSeconds) {
    StarTargets t;
    t.threeStars =
        std::max(UpToStep(routeSeconds * kThreeStarLow), UpToStep(routeSeconds / kRouteShareOfThreeStars));
    // For a 5 s route both times would round to 7.5; the added step makes this one 10.
    t.twoStars = std::max(UpToStep(routeSeconds * kTwoStarLow), t.threeStars + kTargetStep);
    return t;
}

}  // namespace velmar::route
