#pragma once
// One frame's worth of draw requests. Filled by the scene pass and the UI, consumed by a Renderer,
// then cleared; vectors keep their capacity so a steady frame allocates nothing.
#include <span>
#include <string_view>
#include <vector>

#include "platform/render/render_types.hpp"

namespace velmar {

struct ParticleBatch {
    TextureId texture = kNoTexture;  // none: a soft round dot
    BlendMode blend = BlendMode::Alpha;
    uint32_t first = 0;
    uint32_t count = 0;
};

// One band of a world's backdrop, drawn behind everything else, in normalised screen coordinates (-1..1,
// y up); the renderer fills only what the level leaves open.
struct BackdropDraw {
    TextureId texture = kNoTexture;
    float x0 = -1.0f, y0 = -1.0f, x1 = 1.0f, y1 = 1.0f;
    UvRect uv;  // v0 at the band's top
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
};

struct LineDraw {
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    float width = 0.05f;
    Color color;
};

class DrawList {
public:
    void Clear();

    void AddMesh(const MeshDraw& draw) { meshes.push_back(draw); }
    void AddBox(Vec3 center, Quat rotation, Vec3 size, const Material& material);
    // A capsule along its local y: total height end to end (at least 2 × radius).
    void AddCapsule(Vec3 center, Quat rotation, float radius, float height, const Material& material);
    void AddSprite(const SpriteDraw& draw) { sprites.push_back(draw); }
    void AddLineStrip(std::span<const Vec3> points, float width, Color color);
    void AddParticles(std::span<const ParticleDraw> items, TextureId texture = kNoTexture,
                      BlendMode blend = BlendMode::Alpha);
    void AddText(const TextDraw& draw) { texts.push_back(draw); }
    void AddUiRect(ScreenRect rect, Color color, TextureId texture = kNoTexture, UvRect uv = {});
    void AddUiText(std::string_view text, float x, float y, float fontSize, Color color);
    // Indexed triangles in window pixels (rounded frames, anti-aliased lines of the debug layer); indices
    // refer to `vertices`. Out-of-range indices drop their triangle.
    void AddUiTriangles(std::span<const UiVertex> vertices, std::span<const uint16_t> indices,
                        TextureId texture = kNoTexture);
    // Later UI draws are clipped to this rectangle until PopUiClip.
    void PushUiClip(ScreenRect rect);
    void PopUiClip();

    CameraView camera;
    Environment environment;
    DirectionalLight sun;
    std::vector<PointLight> pointLights;
    std::vector<BackdropDraw> backdrops;  // far to near
    std::vector<MeshDraw> meshes;
    std::vector<SpriteDraw> sprites;
    std::vector<Vec3> linePoints;
    std::vector<LineDraw> lines;
    std::vector<ParticleDraw> particles;
    std::vector<ParticleBatch> particleBatches;
    std::vector<TextDraw> texts;
    std::vector<UiDraw> ui;
    std::vector<UiVertex> uiVertices;
    std::vector<uint32_t> uiIndices;  // into uiVertices

private:
    void ApplyClip(UiDraw& d) const;
    std::vector<ScreenRect> m_ClipStack;
};

}  // namespace velmar
