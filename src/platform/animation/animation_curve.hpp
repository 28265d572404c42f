#pragma once
// A keyframed float curve with Hermite tangents, evaluated at a time. Before the first key and after
// the last, the end values hold, or the keys repeat (loop) or run back and forth (ping-pong), as the wrap
// modes say.
#include <span>
#include <string_view>
#include <vector>

#include "platform/reflect.hpp"

namespace velmar {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at this key, value per second
    float outTangent = 0.0f;  // slope leaving this key

    void Reflect(FieldVisitor& v);
};

// What a curve does outside its keys.
enum class CurveWrapMode : int { Clamp = 0, Loop = 1, PingPong = 2 };
std::span<const std::string_view> EnumNames(CurveWrapMode);  // "Clamp", "Loop", "PingPong"

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // A straight line between two keys (tangents set to the slope).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Smooth start and end (zero tangents).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float value);

    // Keeps keys sorted by time.
    void AddKey(Keyframe key);
    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return m_Keys; }
    bool Empty() const { return m_Keys.empty(); }
    float StartTime() const { return m_Keys.empty() ? 0.0f : m_Keys.front().time; }
    float EndTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

    // Scene files: {"m_Keys": [{"time", "value", "inTangent", "outTangent"}, ...], "m_PreWrapMode",
    // "m_PostWrapMode"}; keys are kept sorted by time.
    void Reflect(FieldVisitor& v);

    CurveWrapMode m_PreWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode m_PostWrapMode = CurveWrapMode::Clamp;

private:
    // The time inside the keys' span that a time outside it stands for.
    float WrapTime(float time) const;

    std::vector<Keyframe> m_Keys;
};

}  // namespace velmar
