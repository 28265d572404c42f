#pragma once
// Vectors and rotations of 32-bit floats, with the game's numeric conventions in one place.
#include <cmath>
#include <cstdint>

namespace velmar {

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 1.0f / 57.29578f;
// Normalising a vector this short or shorter gives zero.
inline constexpr float kNormalizeEpsilon = 0.00001f;
// Two points or directions differ when their squared distance is at least this.
inline constexpr float kDifferSqrEpsilon = 1e-10f;
// Angles between vectors whose length product is below this are 0.
inline constexpr float kAngleLengthProductEpsilon = 1e-15f;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    Vec2 Normalized() const {
        const float len = Length();
        return len > kNormalizeEpsilon ? Vec2{x / len, y / len} : Vec2{};
    }
    static constexpr Vec2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vec2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vec2 Right() { return {1.0f, 0.0f}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    // An in-plane value becomes a world value with z = 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT(google-explicit-constructor)

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        const float len = Length();
        return len > kNormalizeEpsilon ? Vec3{x / len, y / len, z / len} : Vec3{};
    }
    constexpr Vec2 XY() const { return {x, y}; }
    static constexpr Vec3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vec3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vec3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

// Two positions or directions differ when their squared distance is 1e-10 or more.
constexpr bool Differ(Vec2 a, Vec2 b) { return (a - b).SqrLength() >= kDifferSqrEpsilon; }
constexpr bool Differ(Vec3 a, Vec3 b) { return (a - b).SqrLength() >= kDifferSqrEpsilon; }

// Unsigned angle in degrees from the clamped normalised dot product; 0 for (near) zero vectors.
inline float Angle(Vec3 a, Vec3 b) {
    const float lengths = std::sqrt(a.SqrLength() * b.SqrLength());
    if (lengths < kAngleLengthProductEpsilon) return 0.0f;
    float c = Dot(a, b) / lengths;
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c) * kRadToDeg;
}
inline float Angle(Vec2 a, Vec2 b) { return Angle(Vec3(a), Vec3(b)); }
// Signed angle from a to b about the world z axis (counter-clockwise positive).
inline float SignedAngle(Vec2 a, Vec2 b) {
    const float angle = Angle(a, b);
    return Cross(a, b) < 0.0f ? -angle : angle;
}

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Moves current towards target by at most maxDelta.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline Vec2 ClampLength(Vec2 v, float maxLength) {
    const float sqr = v.SqrLength();
    if (sqr > maxLength * maxLength && sqr > 0.0f) return v * (maxLength / std::sqrt(sqr));
    return v;
}
inline Vec3 Project(Vec3 v, Vec3 onNormal) {
    const float sqr = onNormal.SqrLength();
    if (sqr < 1e-30f) return {};
    return onNormal * (Dot(v, onNormal) / sqr);
}
inline Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
inline Vec2 ProjectOnPlane(Vec2 v, Vec2 planeNormal) {
    const float sqr = planeNormal.SqrLength();
    if (sqr < 1e-30f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        const Vec3 n = axis.Normalized();
        const float half = degrees * kDegToRad * 0.5f;
        const float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }
    // Euler angles in degrees, applied z, then x, then y (a y-up world's usual order).
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    Vec3 EulerAngles() const;
    // Shortest-arc rotation taking from onto to; opposite vectors turn about world z.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        const Vec3 u{x, y, z};
        const Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // The inverse of a unit quaternion is its conjugate: no division by a norm that may be zero.
    constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
    Quat Normalized() const {
        const float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > kNormalizeEpsilon ? Quat{x / n, y / n, z / n, w / n} : Identity();
    }
    constexpr float Dot(Quat q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
};

// Angle between two rotations in degrees.
float Angle(Quat a, Quat b);
Quat Slerp(Quat a, Quat b, float t);
// A rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());

// Colour in linear 0..1 floats.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    constexpr bool operator==(const Color&) const = default;
};
constexpr Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Column-major 4x4 matrix, for transforms and the renderer.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up);
    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
};

}  // namespace velmar
