/*
 * Gathers a frame's draw requests into flat arrays. Line strips, particles and UI triangles append
 * their data to shared arrays and leave a small record with a start and a count, so a start must
 * be read before the data is appended. UI draws take their clip rectangle at the moment they are
 * added, which makes the order of clip and draw calls matter.
 */
#include "platform/render/draw_list.hpp"

#include <algorithm>

namespace velmar {

// Camera, environment and sun keep their values. Emptying the clip stack stops an unmatched
// PushUiClip from reaching into the next frame.
void DrawList::Clear() {
    pointLights.clear();
    backdrops.clear();
    meshes.clear();
    sprites.clear();
    linePoints.clear();
    lines.clear();
    particles.clear();
    particleBatches.clear();
    texts.clear();
    ui.clear();
    uiVertices.clear();
    uiIndices.clear();
    m_ClipStack.clear();
}

void DrawList::AddBox(Vec3 center, Quat rotation, Vec3 size, const Material& material) {
    MeshDraw d;
    d.mesh = kBoxMesh;
    d.transform = Mat4::TRS(center, rotation, size);
    d.material = material;
    meshes.push_back(d);
}

// With radius 0.25 and height 2 the diameter is 0.5 and the stretch 1.5 * 0.5 / 0.5 = 1.5 mesh
// units, or 0.75 in the world per hemisphere. A height below the diameter gives a sphere.
void DrawList::AddCapsule(Vec3 center, Quat rotation, float radius, float height, const Material& material) {
    MeshDraw d;
    d.mesh = kCapsuleMesh;
    // The minimum keeps the division below valid for a zero radius.
    const float diameter = std::max(radius * 2.0f, 1e-4f);
    d.transform = Mat4::TRS(center, rotation, {diameter, diameter, diameter});
    // The unit mesh has radius 0.5: each hemisphere moves by half the straight part, in mesh units.
    d.capsuleStretch = std::max(height - diameter, 0.0f) * 0.5f / diameter;
    d.material = material;
    meshes.push_back(d);
}

void DrawList::AddLineStrip(std::span<const Vec3> points, float width, Color color) {
    if (points.size() < 2) return;
    LineDraw d;
    d.firstPoint = static_cast<uint32_t>(linePoints.size());
    d.pointCount = static_cast<uint32_t>(points.size());
    d.width = width;
    d.color = color;
    linePoints.insert(linePoints.end(), points.begin(), points.end());
    lines.push_back(d);
}

void DrawList::AddParticles(std::span<const ParticleDraw> items, TextureId texture, BlendMode blend) {
    if (items.empty()) return;
    ParticleBatch b;
    b.texture = texture;
    b.blend = blend;
    b.first = static_cast<uint32_t>(particles.size());
    b.count = static_cast<uint32_t>(items.size());
    particles.insert(particles.end(), items.begin(), items.end());
    particleBatches.push_back(b);
}

// Copies the innermost rectangle into the draw, so later pushes and pops don't affect it.
void DrawList::ApplyClip(UiDraw& d) const {
    if (m_ClipStack.empty()) return;
    d.clip = true;
    d.clipRect = m_ClipStack.back();
}

void DrawList::AddUiRect(ScreenRect rect, Color color, TextureId texture, UvRect uv) {
    UiDraw d;
    d.kind = UiDraw::Kind::Rect;
    d.rect = rect;
    d.color = color;
    d.texture = texture;
    d.uv = uv;
    ApplyClip(d);
    ui.push_back(std::move(d));
}

void DrawList::AddUiText(std::string_view text, float x, float y, float fontSize, Color color) {
    UiDraw d;
    d.kind = UiDraw::Kind::Text;
    d.rect = {x, y, 0.0f, 0.0f};
    d.text = std::string(text);
    d.fontSize = fontSize;
    d.color = color;
    ApplyClip(d);
    ui.push_back(std::move(d));
}

void DrawList::AddUiTriangles(std::span<const UiVertex> vertices, std::span<const uint16_t> indices,
                              TextureId texture) {
    UiDraw d;
    d.kind = UiDraw::Kind::Triangles;
    d.texture = texture;
    d.firstIndex = static_cast<uint32_t>(uiIndices.size());
    const auto base = static_cast<uint32_t>(uiVertices.size());
    // An incomplete triple at the end is ignored. Indices are local to this call; with 400
    // vertices already stored, index 2 becomes 402.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size()) {
            continue;
        }
        for (size_t k = 0; k < 3; ++k) uiIndices.push_back(base + indices[i + k]);
    }
    d.indexCount = static_cast<uint32_t>(uiIndices.size()) - d.firstIndex;
    // Returning before the vertices are appended leaves the shared arrays unchanged when no
    // triangle survived.
    if (d.indexCount == 0) return;
    uiVertices.insert(uiVertices.end(), vertices.begin(), vertices.end());
    ApplyClip(d);
    ui.push_back(std::move(d));
}

void DrawList::PushUiClip(ScreenRect rect) {
    if (!m_ClipStack.empty()) {
        // Nested clips intersect.
        const ScreenRect& o = m_ClipStack.back();
        const float x0 = std::max(o.x, rect.x), y0 = std::max(o.y, rect.y);
        const float x1 = std::min(o.x + o.width, rect.x + rect.width);
        const float y1 = std::min(o.y + o.height, rect.y + rect.height);
        // {0, 0, 100, 100} with {80, 50, 50, 100} inside gives {80, 50, 20, 50}. Rectangles that
        // don't overlap give zero size, still pushed so that every push has its pop.
        rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    m_ClipStack.push_back(rect);
}

void DrawList::PopUiClip() {
    if (!m_ClipStack.empty()) m_ClipStack.pop_back();
}

}  // namespace velmar
