/*
 * Finds the nearest key on each side of t in one pass, so keys need no sorting, then blends them.
 */
#include "platform/color_gradient.hpp"

namespace velmar {

Color ColorGradient::Evaluate(float t) const {
    if (m_Keys.empty()) return Color{};
    const GradientKey* below = nullptr;
    const GradientKey* above = nullptr;
    for (const GradientKey& k : m_Keys) {
        if (k.time <= t && (!below || k.time >= below->time)) below = &k;
        if (k.time >= t && (!above || k.time < above->time)) above = &k;
    }
    // A NaN parameter compares false everywhere: the first key stands in.
    if (!below && !above) return m_Keys.front().color;
    if (!below) return above->color;
    // With t exactly on a key both times match, so this avoids 0/0; among duplicates the last
    // listed wins.
    if (!above || above->time <= below->time) return below->color;
    return Lerp(below->color, above->color, (t - below->time) / (above->time - below->time));
}

}  // namespace velmar
