/*
 * Builds the vertex and index lists of the built-in shapes, which fit a unit cube around the
 * origin, and of meshes made from loose triangles. The flat-sided builders append faces with a
 * stated normal, then run FixWinding so that index order agrees with those normals. The sphere and
 * capsule share one generator, whose vertices are shared between neighbouring faces and which
 * orients its own triangles. No state is kept between calls.
 */
#include "platform/render/mesh_data.hpp"

#include <algorithm>
#include <cmath>

namespace velmar {
namespace {

constexpr float kPi = 3.14159265358979f;

// Corners must go round the edge of the face, since both triangles share the diagonal a-c. The
// four vertices are new on every call, which keeps the normal flat across the face. With 8
// vertices present, the indices become 8, 9, 10 and 8, 10, 11.
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (Vec3 p : {a, b, c, d}) m.vertices.push_back({p, n, 0.0f});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AddTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (Vec3 p : {a, b, c}) m.vertices.push_back({p, n, 0.0f});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Makes the winding of every triangle counter-clockwise seen from the side its normal points to.
void FixWinding(MeshData& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        const Vec3 face = Cross(b.position - a.position, c.position - a.position);
        const Vec3 n = a.normal + b.normal + c.normal;
        // A negative dot product means the corners turn the wrong way for the stored normal;
        // swapping two indices reverses them. A triangle without area gives zero and keeps its
        // order.
        if (Dot(face, n) < 0.0f) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

}  // namespace

// FixWinding swaps indices only inside a triangle, so the face order survives it and the z faces
// stay at indices 24 to 35.
MeshData MakeBoxMesh() {
    // Faces in the order +x, -x, +y, -y, +z, -z: the renderer draws a box without its side faces as the last
    // twelve indices.
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    FixWinding(m);
    return m;
}

MeshData MakeWedgeMesh() {
    MeshData m;
    const float h = 0.5f;
    const float s = 1.0f / std::sqrt(2.0f);
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {h, h, h}, {h, h, -h}, {-s, s, 0});
    AddTriangle(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {0, 0, -1});
    AddTriangle(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {0, 0, 1});
    FixWinding(m);
    return m;
}

namespace {

// A UV sphere of radius 0.5; with `split`, the equator is doubled so the halves can move apart.
MeshData MakeRoundMesh(int segments, int rings, bool split) {
    MeshData m;
    // An even count puts ring `rings / 2` exactly on the equator, where the split happens: 5
    // becomes 6, while 16 stays.
    rings = std::max(rings + (rings % 2), 4);
    segments = std::max(segments, 6);
    std::vector<std::pair<float, float>> ringList;  // (latitude angle, stretch sign)
    for (int r = 0; r <= rings; ++r) {
        const float lat = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
        const bool upper = r < rings / 2 || (r == rings / 2 && split);
        if (split && r == rings / 2) {
            // Both rows share one position but carry opposite signs, so the band between them has
            // no height until the draw pulls the halves apart.
            ringList.push_back({lat, 1.0f});
            ringList.push_back({lat, -1.0f});
        } else {
            ringList.push_back({lat, split ? (upper ? 1.0f : -1.0f) : 0.0f});
        }
    }
    for (const auto& [lat, sign] : ringList) {
        // The last column repeats the first after a full turn, so `s + 1` below needs no
        // wrap-around: 24 segments give 25 vertices a row.
        for (int s = 0; s <= segments; ++s) {
            const float lon = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
            m.vertices.push_back({n * 0.5f, n, sign});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < ringList.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With 24 segments, r = 1 and s = 0 give 25, 26, 50 and 51. The order a, b, d already
            // faces outwards, which matters for the capsule's closed equator band: it has no area
            // for the pass below to judge.
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    }
    // Orient by the outward direction: on a sphere the position is the normal.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        const Vec3 face = Cross(b.position - a.position, c.position - a.position);
        if (Dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    return m;
}

}  // namespace

MeshData MakeSphereMesh(int segments, int rings) { return MakeRoundMesh(segments, rings, false); }
MeshData MakeCapsuleMesh(int segments, int rings) { return MakeRoundMesh(segments, rings, true); }

MeshData MakeSpikesMesh() {
    MeshData m;
    const float h = 0.5f;
    const float plate = -0.35f;  // top of the base plate
    // `outward` need only name the right side, as the spikes' true normals also tilt upwards. The
    // winding is left to FixWinding.
    const auto face = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        const Vec3 n = Cross(b - a, c - a).Normalized();
        AddTriangle(m, a, b, c, Dot(n, outward) >= 0.0f ? n : n * -1.0f);
    };
    AddQuad(m, {-h, plate, -h}, {-h, plate, h}, {h, plate, h}, {h, plate, -h}, {0, 1, 0});
    AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, plate, -h}, {h, plate, -h}, {0, 0, -1});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, plate, h}, {-h, plate, h}, {0, 0, 1});
    AddQuad(m, {h, -h, -h}, {h, plate, -h}, {h, plate, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, plate, h}, {-h, plate, -h}, {-h, -h, -h}, {-1, 0, 0});
    constexpr int kAcross = 2, kDeep = 4;
    for (int i = 0; i < kAcross; ++i) {
        for (int k = 0; k < kDeep; ++k) {
            // For i = 1 and k = 3 the base spans x 0 to 0.5 and z 0.25 to 0.5, with the tip at
            // (0.25, 0.5, 0.375).
            const float x0 = -h + static_cast<float>(i) / kAcross, x1 = x0 + 1.0f / kAcross;
            const float z0 = -h + static_cast<float>(k) / kDeep, z1 = z0 + 1.0f / kDeep;
            const Vec3 tip{(x0 + x1) * 0.5f, h, (z0 + z1) * 0.5f};
            const Vec3 c00{x0, plate, z0}, c10{x1, plate, z0}, c11{x1, plate, z1}, c01{x0, plate, z1};
            face(c00, c10, tip, Vec3{0, 0, -1});
            face(c10, c11, tip, Vec3{1, 0, 0});
            face(c11, c01, tip, Vec3{0, 0, 1});
            face(c01, c00, tip, Vec3{-1, 0, 0});
        }
    }
    FixWinding(m);
    return m;
}

MeshData MakeBladeMesh(int teeth) {
    MeshData m;
    teeth = std::max(teeth, 3);
    const float half = 0.05f;  // half the thickness
    const float tip = 0.5f, root = 0.36f;
    // The outline: a sloped back and a sharp front per tooth, counter-clockwise seen from -z.
    std::vector<Vec2> outline;
    for (int t = 0; t < teeth; ++t) {
        const float a0 = 2.0f * kPi * static_cast<float>(t) / static_cast<float>(teeth);
        // With 12 teeth the pitch is 30 degrees: the back climbs from radius 0.36 to 0.5 over 24
        // degrees and the front drops over the last 6.
        const float a1 = a0 + 2.0f * kPi * 0.8f / static_cast<float>(teeth);
        outline.push_back({root * std::cos(a0), root * std::sin(a0)});
        outline.push_back({tip * std::cos(a1), tip * std::sin(a1)});
    }
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = outline[i], q = outline[(i + 1) % n];
        AddTriangle(m, {0, 0, -half}, {q.x, q.y, -half}, {p.x, p.y, -half}, {0, 0, -1});
        AddTriangle(m, {0, 0, half}, {p.x, p.y, half}, {q.x, q.y, half}, {0, 0, 1});
        const Vec2 d = q - p;
        // The outline runs with growing angle, so turning an edge a quarter turn clockwise points
        // it away from the centre: (0, 1) gives (1, 0).
        const Vec3 out = Vec3{d.y, -d.x, 0.0f}.Normalized();
        AddQuad(m, {p.x, p.y, -half}, {q.x, q.y, -half}, {q.x, q.y, half}, {p.x, p.y, half}, out);
    }
    FixWinding(m);
    return m;
}

MeshData MakeBuiltinMesh(MeshId id) {
    switch (id) {
        case kBoxMesh:
            return MakeBoxMesh();
        case kWedgeMesh:
            return MakeWedgeMesh();
        case kSphereMesh:
            return MakeSphereMesh();
        case kCapsuleMesh:
            return MakeCapsuleMesh();
        case kSpikesMesh:
            return MakeSpikesMesh();
        case kBladeMesh:
            return MakeBladeMesh();
        default:
            return {};
    }
}

// The normal comes from the stored corner order, so the two agree without FixWinding and the
// input's winding decides which side is outside. Leftover positions are dropped: 7 make 2
// triangles.
MeshData MakeFlatMesh(const std::vector<Vec3>& p) {
    MeshData m;
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
        const Vec3 n = Cross(p[i + 1] - p[i], p[i + 2] - p[i]).Normalized();
        AddTriangle(m, p[i], p[i + 1], p[i + 2], n);
    }
    return m;
}

}  // namespace velmar
