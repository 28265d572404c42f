/*
 * Implements the rotation and matrix functions that are too long for the header. Rotations are
 * expected as unit quaternions, and the functions that build one from vectors return identity for
 * vectors too short to normalise. Matrices are column-major and act on column vectors, so in a
 * product the right-hand one applies first.
 */
#include "platform/math.hpp"

namespace velmar {

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    const Quat qx = AngleAxis(xDeg, Vec3::Right());
    const Quat qy = AngleAxis(yDeg, Vec3::Up());
    const Quat qz = AngleAxis(zDeg, Vec3::Forward());
    return qy * qx * qz;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    const float sinX = 2.0f * (w * x - y * z);
    float ex;
    // Rounding can push the sine of the x angle past 1, where asin would give NaN.
    if (std::fabs(sinX) >= 1.0f) {
        ex = std::copysign(90.0f, sinX);
    } else {
        ex = std::asin(sinX) * kRadToDeg;
    }
    const float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    const float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    // Negative angles move up by a full turn: for Euler(-30, 0, 0) sinX is -0.5, asin gives -30
    // and the result is 330.
    auto wrap = [](float a) { return a < 0.0f ? a + 360.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.Normalized();
    const Vec3 b = to.Normalized();
    if (a.SqrLength() == 0.0f || b.SqrLength() == 0.0f) return Identity();
    const float d = velmar::Dot(a, b);
    if (d >= 1.0f - 1e-7f) return Identity();
    if (d <= -1.0f + 1e-7f) {
        // Opposite vectors: half a turn about world z keeps in-plane vectors in the plane.
        Vec3 axis = Vec3::Forward();
        // A vector along z would not move when turned about z, so y is the axis then.
        if (Cross(a, axis).SqrLength() < 1e-12f) axis = Vec3::Up();
        return AngleAxis(180.0f, axis);
    }
    const Vec3 c = Cross(a, b);
    // The cross product and 1 + cosine are the half-angle quaternion up to a factor. From right to
    // up this is (0, 0, 1, 1), normalised to a quarter turn about z.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = std::fabs(a.Dot(b));
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Quat Slerp(Quat a, Quat b, float t) {
    float d = a.Dot(b);
    // Negating b keeps its rotation but takes the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) comes close to zero, so a normalised linear blend
    // replaces the division below.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0.0f) return Quat::Identity();
    Vec3 r = Cross(up, f).Normalized();
    // With up parallel to forward the cross product vanishes, and world x stands in for up.
    if (r.SqrLength() == 0.0f) r = Cross(Vec3::Right(), f).Normalized();
    const Vec3 u = Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // The branch is chosen so that s stays away from zero. Looking along -z with y up gives the
    // diagonal -1, 1, -1: the y branch has s = 4 and yields (0, 1, 0, 0), a half turn about y.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    const Vec3 ax = q * Vec3{s.x, 0, 0};
    const Vec3 ay = q * Vec3{0, s.y, 0};
    const Vec3 az = q * Vec3{0, 0, s.z};
    r.m[0] = ax.x; r.m[1] = ax.y; r.m[2] = ax.z; r.m[3] = 0;
    r.m[4] = ay.x; r.m[5] = ay.y; r.m[6] = ay.z; r.m[7] = 0;
    r.m[8] = az.x; r.m[9] = az.y; r.m[10] = az.z; r.m[11] = 0;
    r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
    return r;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    Mat4 r;
    const float f = 1.0f / std::tan(fovYDeg * kDegToRad * 0.5f);
    for (float& v : r.m) v = 0.0f;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // Maps a view depth of -zNear to -1 and -zFar to 1 after the division by w, which is -z.
    r.At(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.At(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    r.At(3, 2) = -1.0f;
    return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 f = (target - eye).Normalized();
    const Vec3 s = Cross(f, up).Normalized();
    const Vec3 u = Cross(s, f);
    Mat4 r;
    r.At(0, 0) = s.x; r.At(0, 1) = s.y; r.At(0, 2) = s.z; r.At(0, 3) = -Dot(s, eye);
    r.At(1, 0) = u.x; r.At(1, 1) = u.y; r.At(1, 2) = u.z; r.At(1, 3) = -Dot(u, eye);
    r.At(2, 0) = -f.x; r.At(2, 1) = -f.y; r.At(2, 2) = -f.z; r.At(2, 3) = Dot(f, eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, c);
            r.At(row, c) = sum;
        }
    }
    return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    // The fourth row is not used, so no perspective division takes place.
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
    return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z, At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
            At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

}  // namespace velmar
