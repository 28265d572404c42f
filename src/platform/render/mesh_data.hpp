#pragma once
// Triangle meshes on the CPU: the built-in unit shapes and custom meshes handed to a renderer.
#include <cstdint>
#include <vector>

#include "platform/math.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    // Capsules only: +1 upper hemisphere, -1 lower; moved apart by the draw's stretch.
    float stretchSign = 0.0f;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
};

MeshData MakeBoxMesh();
MeshData MakeWedgeMesh();
MeshData MakeSphereMesh(int segments = 24, int rings = 16);
MeshData MakeCapsuleMesh(int segments = 24, int rings = 16);
MeshData MakeSpikesMesh();
MeshData MakeBladeMesh(int teeth = 12);
// The geometry of a built-in mesh id (empty for other ids).
MeshData MakeBuiltinMesh(MeshId id);
// Flat-shaded mesh from a triangle soup (positions, three per triangle), for arbitrary collider meshes.
MeshData MakeFlatMesh(const std::vector<Vec3>& trianglePositions);

}  // namespace velmar
