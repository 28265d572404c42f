/*
 * Evaluates a curve by mapping the time into the keys' span, finding the two keys around it and
 * blending them with a cubic. The search needs keys sorted by time, so the constructor, AddKey and
 * Reflect each keep that order.
 */
#include "platform/animation/animation_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmar {
namespace {
constexpr std::array<std::string_view, 3> kWrapModeNames = {"Clamp", "Loop", "PingPong"};

// Stable, so keys with equal times keep their given order; two such keys between the ends make a
// jump from the first's value to the second's.
void SortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}
}  // namespace

std::span<const std::string_view> EnumNames(CurveWrapMode) { return kWrapModeNames; }

void Keyframe::Reflect(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("value", value);
    v.Field("inTangent", inTangent);
    v.Field("outTangent", outTangent);
}

void AnimationCurve::Reflect(FieldVisitor& v) {
    v.Field("m_Keys", m_Keys);
    v.Field("m_PreWrapMode", m_PreWrapMode);
    v.Field("m_PostWrapMode", m_PostWrapMode);
    // Loaded keys may come in any order.
    SortKeys(m_Keys);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_Keys(std::move(keys)) { SortKeys(m_Keys); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time have no slope; 0 avoids dividing by zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0.0f, value, 0.0f, 0.0f}}); }

void AnimationCurve::AddKey(Keyframe key) {
    // Inserts after keys of equal time, matching the order SortKeys keeps.
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    m_Keys.insert(it, key);
}

// Needs at least one key. With keys from 1 to 3, looping takes 4.5 to 2.5 and 0 to 2, while
// ping-pong takes 4 back to 2. A looped end time maps to the start.
float AnimationCurve::WrapTime(float time) const {
    const float start = m_Keys.front().time;
    const float length = m_Keys.back().time - start;
    const CurveWrapMode mode = time < start ? m_PreWrapMode : m_PostWrapMode;
    // An unchanged time outside the span gets the end value in Evaluate. A single key has no
    // length to repeat.
    if (mode == CurveWrapMode::Clamp || !(length > 0.0f) || !std::isfinite(time)) return time;
    if (mode == CurveWrapMode::Loop) {
        float u = std::fmod(time - start, length);
        // fmod keeps the sign of its first argument, so times before the start need lifting into
        // range.
        if (u < 0.0f) u += length;
        return start + u;
    }
    float u = std::fmod(time - start, 2.0f * length);
    if (u < 0.0f) u += 2.0f * length;
    return start + (u <= length ? u : 2.0f * length - u);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty()) return 0.0f;
    time = WrapTime(time);
    if (time <= m_Keys.front().time) return m_Keys.front().value;
    if (time >= m_Keys.back().time) return m_Keys.back().value;
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Hermite weights. Tangents are slopes per second but s runs from 0 to 1, hence the factor dt
    // below. EaseInOut(0, 0, 2, 10) at 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace velmar
