#pragma once
// A keyframed float curve with Hermite tangents, evaluated at a time. Before the first key and after
// the last, the end values hold.
#include <vector>

namespace velmar {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at this key, value per second
    float outTangent = 0.0f;  // slope leaving this key
};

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

private:
    std::vector<Keyframe> m_Keys;
};

}  // namespace velmar
