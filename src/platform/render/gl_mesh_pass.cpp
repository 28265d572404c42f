// The lit mesh passes: culling, batching by mesh and textures, the side-face pieces of axis boxes, and the
// instance data the mesh program reads.
#include <algorithm>
#include <cstring>

#include "platform/render/gl_renderer_impl.hpp"

namespace velmar {

using gl::Column;
using gl::Determinant3;
using gl::Frustum;
using gl::Instance;
using gl::kFlushTriangles;
using gl::kMaxPointLights;

void GlRenderer::Impl::OpaqueMeshPass(const DrawList& list) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    UseMeshProgram(list);
    DrawMeshes(list, false);
}

// Translucent meshes over everything opaque and the sprites, back to front, without depth writes.
void GlRenderer::Impl::TransparentMeshPass(const DrawList& list) {
    glDepthMask(GL_FALSE);
    glUseProgram(mesh->id);
    glEnable(GL_CULL_FACE);
    DrawMeshes(list, true);
    glDisable(GL_CULL_FACE);
}

void GlRenderer::Impl::UseMeshProgram(const DrawList& list) {
    // The lights nearest the camera win when there are more than the shader takes.
    std::vector<PointLight> lights(list.pointLights.begin(), list.pointLights.end());
    if (lights.size() > kMaxPointLights) {
        std::partial_sort(lights.begin(), lights.begin() + kMaxPointLights, lights.end(),
                          [&](const PointLight& a, const PointLight& b) {
                              return (a.position - cameraPos).SqrLength() <
                                     (b.position - cameraPos).SqrLength();
                          });
        lights.resize(kMaxPointLights);
    }
    MeshProgram* variants = list.camera.focusDistance > 0.0f ? sceneryVariants : meshVariants;
    mesh = &variants[3];
    for (int v = 0; v < 4; ++v) {
        MeshProgram& variant = variants[v];
        if (variant.pointLights >= static_cast<int>(lights.size())) {
            mesh = &variant;
            break;
        }
    }
    const MeshProgram& mp = *mesh;
    glUseProgram(mp.id);
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(mp.tex, 0);
    glUniform3f(mp.cameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
    glUniform3f(mp.cameraForward, cameraForward.x, cameraForward.y, cameraForward.z);
    const Vec3 sunDir = list.sun.direction.Normalized();
    glUniform3f(mp.sunDir, sunDir.x, sunDir.y, sunDir.z);
    const float si = list.sun.intensity;
    glUniform3f(mp.sunColor, list.sun.color.r * si, list.sun.color.g * si, list.sun.color.b * si);
    const Environment& e = list.environment;
    glUniform3f(mp.ambientSky, e.ambientSky.r, e.ambientSky.g, e.ambientSky.b);
    glUniform3f(mp.ambientGround, e.ambientGround.r, e.ambientGround.g, e.ambientGround.b);
    glUniform3f(mp.fogColor, e.fogColor.r, e.fogColor.g, e.fogColor.b);
    glUniform2f(mp.fogRange, e.fogStart, e.fogEnd);
    if (variants == sceneryVariants) {
        const float focus = list.camera.focusDistance;
        const Vec3 plane = cameraPos + cameraForward * focus;
        glUniform4f(mp.focus, plane.x, plane.y, plane.z, 1.0f);
        glUniform3f(mp.sceneryColor, e.sceneryColor.r, e.sceneryColor.g, e.sceneryColor.b);
        glUniform3f(mp.scenery, e.sceneryFadeStart, e.sceneryFadeEnd, e.sceneryAmount);
    }
    if (mp.pointLights > 0) {
        // Unused slots get no colour and a tiny range.
        float pos[kMaxPointLights * 3] = {}, col[kMaxPointLights * 3] = {}, range[kMaxPointLights];
        std::fill(std::begin(range), std::end(range), 1e-3f);
        for (size_t i = 0; i < lights.size(); ++i) {
            pos[i * 3] = lights[i].position.x;
            pos[i * 3 + 1] = lights[i].position.y;
            pos[i * 3 + 2] = lights[i].position.z;
            col[i * 3] = lights[i].color.r * lights[i].intensity;
            col[i * 3 + 1] = lights[i].color.g * lights[i].intensity;
            col[i * 3 + 2] = lights[i].color.b * lights[i].intensity;
            range[i] = std::max(lights[i].range, 1e-3f);
        }
        glUniform3fv(mp.pointPos, mp.pointLights, pos);
        glUniform3fv(mp.pointColor, mp.pointLights, col);
        glUniform1fv(mp.pointRange, mp.pointLights, range);
    }
}

namespace {

// A box whose axes are the world axes (positive scale, no rotation): its side faces can be trimmed.
bool IsAxisBox(const Mat4& t, AxisBox& out) {
    const Vec3 c0 = Column(t, 0), c1 = Column(t, 1), c2 = Column(t, 2);
    const float tol = 1e-6f * (std::fabs(c0.x) + std::fabs(c1.y) + std::fabs(c2.z));
    if (std::fabs(c0.y) > tol || std::fabs(c0.z) > tol || std::fabs(c1.x) > tol || std::fabs(c1.z) > tol ||
        std::fabs(c2.x) > tol || std::fabs(c2.y) > tol)
        return false;
    if (!(c0.x > 0.0f && c1.y > 0.0f && c2.z > 0.0f)) return false;
    out.centre = Column(t, 3);
    out.half = {c0.x * 0.5f, c1.y * 0.5f, c2.z * 0.5f};
    return true;
}

uint64_t BatchKey(MeshId mesh, uint8_t part, const Material& material, bool mirrored) {
    return (static_cast<uint64_t>(mesh * 4u + part) << 40) |
           (static_cast<uint64_t>(material.texture & 0xFFFFF) << 20) |
           (static_cast<uint64_t>(material.topTexture & 0x7FFFF) << 1) | (mirrored ? 1 : 0);
}

}  // namespace

void GlRenderer::Impl::DrawMeshes(const DrawList& list, bool transparent) {
    meshItems.clear();
    axisBoxes.clear();
    axisBoxItems.clear();
    sideRects.clear();
    const Frustum frustum(viewProj);
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& m = list.meshes[i];
        if ((m.material.color.a < 0.999f) != transparent) continue;
        if (!meshes.count(m.mesh)) continue;
        if (m.mesh < kFirstCustomMesh) {
            // Built-in shapes fit in a sphere of half the unit cube's diagonal (capsules: plus the stretch).
            const Vec3 c0 = Column(m.transform, 0), c1 = Column(m.transform, 1), c2 = Column(m.transform, 2);
            const float radius = 0.5f * std::sqrt(c0.SqrLength() + c1.SqrLength() + c2.SqrLength()) +
                                 std::fabs(m.capsuleStretch) * c1.Length();
            if (!frustum.SphereVisible(Column(m.transform, 3), radius)) continue;
        }
        // A mirrored transform turns the winding around: such instances get their own batch.
        const bool mirrored = Determinant3(m.transform) < 0.0f;
        const float depth = Dot(Column(m.transform, 3) - cameraPos, cameraForward);
        AxisBox box;
        const bool axisBox =
            !transparent && trimSideFaces && m.mesh == kBoxMesh && IsAxisBox(m.transform, box);
        if (axisBox) {
            // Its side faces are drawn as the pieces left visible; the box itself stays in its batch and in
            // its place in the order (faces lying in one plane go to the one drawn last, as before).
            axisBoxes.push_back(box);
            axisBoxItems.push_back({i, depth});
        }
        // An axis box seen from in front or behind shows only that one of its ends.
        const uint32_t ends = !axisBox                                  ? 0
                              : cameraPos.z < box.centre.z - box.half.z ? kNoSidesFront
                              : cameraPos.z > box.centre.z + box.half.z ? kNoSidesBack
                                                                        : kNoSides;
        meshItems.push_back({BatchKey(m.mesh, kPartWhole, m.material, mirrored), depth, i, ends});
    }
    SortItems(meshItems, transparent);
    UploadInstances(list, meshItems, instanceVbo);
    if (axisBoxes.empty()) {
        DrawBatches(list, meshItems, instanceVbo, 0, meshItems.size());
        return;
    }
    // The side pieces come right after all the boxes, before any other mesh, where the whole boxes' side
    // faces were. The boxes go first and are flushed, so the rasteriser threads fill them while this thread
    // works out the pieces.
    const uint64_t piecesKey = static_cast<uint64_t>(kBoxMesh * 4u + kPartSideRect) << 40;
    const size_t split = static_cast<size_t>(
        std::lower_bound(meshItems.begin(), meshItems.end(), piecesKey,
                         [](const MeshItem& item, uint64_t key) { return item.key < key; }) -
        meshItems.begin());
    DrawBatches(list, meshItems, instanceVbo, 0, split);
    glFlush();
    pendingTriangles = 0;
    trimmer.Trim(axisBoxes, cameraPos, sideRects);
    pieceItems.clear();
    for (uint32_t r = 0; r < sideRects.size(); ++r) {
        const AxisBoxItem& owner = axisBoxItems[sideRects[r].box];
        const MeshDraw& m = list.meshes[owner.index];
        pieceItems.push_back(
            {BatchKey(m.mesh, kPartSideRect, m.material, false), owner.depth, owner.index, r + 1});
    }
    SortItems(pieceItems, false);
    UploadInstances(list, pieceItems, pieceVbo);
    DrawBatches(list, pieceItems, pieceVbo, 0, pieceItems.size());
    DrawBatches(list, meshItems, instanceVbo, split, meshItems.size());
}

void GlRenderer::Impl::SortItems(std::vector<MeshItem>& items, bool transparent) {
    if (transparent) {
        std::sort(items.begin(), items.end(),
                  [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
    } else {
        // Front to back within a batch, so hidden fragments fail the depth test before shading.
        std::sort(items.begin(), items.end(), [](const MeshItem& a, const MeshItem& b) {
            if (a.key != b.key) return a.key < b.key;
            if (a.depth != b.depth) return a.depth < b.depth;
            return a.index != b.index ? a.index < b.index : a.rect < b.rect;
        });
    }
}

void GlRenderer::Impl::UploadInstances(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo) {
    instances.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const MeshDraw& m = list.meshes[items[k].index];
        Instance& inst = instances[k];
        std::memcpy(inst.m, m.transform.m, sizeof(inst.m));
        inst.color[0] = m.material.color.r;
        inst.color[1] = m.material.color.g;
        inst.color[2] = m.material.color.b;
        inst.color[3] = m.material.color.a;
        inst.params[0] = m.capsuleStretch;
        inst.params[1] = m.material.tiling;
        inst.params[2] = m.material.emission;
        inst.params[3] = (m.material.edgeLines && m.mesh == kBoxMesh) ? 1.0f : 0.0f;
        inst.extra[0] = m.mesh == kBoxMesh ? m.material.lip : 0.0f;
        inst.extra[1] = inst.extra[2] = inst.extra[3] = 0.0f;
        inst.rect[0] = inst.rect[1] = inst.rect[2] = inst.rect[3] = 0.0f;
        if (IsPiece(items[k].rect)) {
            const SideRect& r = sideRects[items[k].rect - 1];
            inst.extra[1] = static_cast<float>(r.face + 1);
            inst.extra[2] = r.zb0;
            inst.extra[3] = r.zb1;
            inst.rect[0] = r.u0;
            inst.rect[1] = r.u1;
            inst.rect[2] = r.za0;
            inst.rect[3] = r.za1;
        }
    }
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                    instances.data());
}

void GlRenderer::Impl::DrawBatches(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo,
                                   size_t begin, size_t stop) {
    if (begin >= stop) return;
    glUseProgram(mesh->id);
    size_t start = begin;
    while (start < stop) {
        // A batch, cut where boxes drawn without their side faces start or stop, so that the order stays.
        const uint32_t ends = Ends(items[start].rect);
        const bool noSides = ends != 0;
        size_t end = start + 1;
        while (end < stop && items[end].key == items[start].key && Ends(items[end].rect) == ends) ++end;
        const MeshDraw& first = list.meshes[items[start].index];
        const auto part = static_cast<uint8_t>((items[start].key >> 40) & 3);
        const GpuMesh& gm = part == kPartSideRect ? sideQuad : meshes[first.mesh];
        // Without side faces a box is its last twelve indices: the +z face, then the -z face.
        const GLsizei indexCount = !noSides ? gm.indexCount : (ends == kNoSides ? 12 : 6);
        const size_t firstIndex = !noSides ? 0 : (ends == kNoSidesFront ? 30 : 24);
        const void* indexOffset = reinterpret_cast<void*>(firstIndex * sizeof(uint32_t));
        // Side rectangles face the camera by construction; their corner order is not a winding.
        if (part == kPartSideRect) glDisable(GL_CULL_FACE);
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const TextureId sideId = first.material.texture;
        const TextureId topId = first.material.topTexture ? first.material.topTexture : sideId;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, ArrayFor(sideId, topId));
        // Our view flips handedness, so counter-clockwise meshes appear clockwise on screen.
        glFrontFace((items[start].key & 1) ? GL_CCW : GL_CW);
        const size_t triangles = static_cast<size_t>(indexCount / 3);
        const size_t perChunk = std::max<size_t>(1, kFlushTriangles / std::max<size_t>(triangles, 1));
        for (size_t chunk = start; chunk < end; chunk += perChunk) {
            const size_t count = std::min(perChunk, end - chunk);
            const size_t base = chunk * sizeof(Instance);
            for (int i = 0; i < 4; ++i) {
                glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
            }
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, color)));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, params)));
            glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, extra)));
            glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, rect)));
            glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, indexOffset,
                                    static_cast<GLsizei>(count));
            ++stats.drawCalls;
            pendingTriangles += triangles * count;
            if (pendingTriangles >= kFlushTriangles) {
                // A software rasteriser starts on a scene only when it is flushed: handing it the
                // triangles in pieces lets its threads fill pixels while this thread shades and bins
                // the next piece (on llvmpipe this hides most of the vertex stage).
                glFlush();
                pendingTriangles = 0;
            }
        }
        if (part == kPartSideRect) glEnable(GL_CULL_FACE);
        start = end;
    }
    for (size_t k = begin; k < stop; ++k) {
        const MeshItem& item = items[k];
        const bool piece = IsPiece(item.rect);
        (piece ? stats.sideFacePieces : stats.meshInstances) += 1;
    }
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace velmar
