#pragma once
// A colour gradient: colour keys over a parameter (0..1 by convention), blended linearly between keys and
// held beyond the first and the last. Without keys it is white.
#include <vector>

#include "platform/math.hpp"
#include "platform/reflect.hpp"

namespace velmar {

struct GradientKey {
    float time = 0.0f;
    Color color;

    void Reflect(FieldVisitor& v) {
        v.Field("time", time);
        v.Field("color", color);
    }
};

struct ColorGradient {
    // In any order.
    std::vector<GradientKey> m_Keys;

    Color Evaluate(float t) const;

    void Reflect(FieldVisitor& v) { v.Field("m_Keys", m_Keys); }
};

}  // namespace velmar
