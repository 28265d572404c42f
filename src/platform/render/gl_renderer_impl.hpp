#pragma once
// The OpenGL renderer's state and its passes, shared by the files that implement them: gl_renderer.cpp
// (resources and the frame's pass order), gl_mesh_pass.cpp (lit meshes) and gl_unlit_passes.cpp (sky,
// sprites, lines, text, particles and the UI).
#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.hpp"
#include "platform/render/font.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/mesh_data.hpp"
#include "platform/render/side_face_trim.hpp"

namespace velmar {
namespace gl {

inline constexpr int kMaxPointLights = 8;
// The renderer's own quad for side-face rectangles; below the custom mesh ids, never a MeshDraw's.
inline constexpr MeshId kSideQuadMesh = kFirstCustomMesh - 1;
// Triangles handed to GL between flushes (see DrawMeshes).
inline constexpr size_t kFlushTriangles = 3000;

struct Instance {
    float m[16];
    float color[4];
    float params[4];  // capsule stretch, tiling, emission, edge lines
    float extra[4];   // lip, side-face piece (0: none, 1 -x, 2 +x, 3 -y, 4 +y), its z range at u1
    float rect[4];    // the side-face piece: u0, u1, its z range at u0, in the box's unit coordinates
};
static_assert(sizeof(Instance) == 32 * sizeof(float));

struct UnlitVertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(UnlitVertex) == 24);

inline uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

inline float Determinant3(const Mat4& m) {
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

inline Vec3 Column(const Mat4& m, int c) { return {m.At(0, c), m.At(1, c), m.At(2, c)}; }

// The six planes (a, b, c, d: inside when a x + b y + c z + d >= 0, normalised) of a view-projection.
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 6; ++i) {
            const int row = i / 2;
            const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
            float len = 0.0f;
            for (int k = 0; k < 4; ++k) {
                planes[i][k] = vp.At(3, k) + sign * vp.At(row, k);
                if (k < 3) len += planes[i][k] * planes[i][k];
            }
            len = std::sqrt(len);
            for (float& v : planes[i]) v /= len > 0.0f ? len : 1.0f;
        }
    }
    bool SphereVisible(Vec3 c, float r) const {
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

}  // namespace gl

struct GlRenderer::Impl {
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        int width = 0, height = 0;
        TextureFilter filter = TextureFilter::Linear;
        Image pixels;  // kept for small textures, which meshes use as layers of array textures
    };
    struct MeshProgram {
        GLuint id = 0;
        int pointLights = 0;
        GLint viewProj, tex, cameraPos, cameraForward, sunDir, sunColor, ambientSky, ambientGround, fogColor,
            fogRange, focus, sceneryColor, scenery, pointPos, pointColor, pointRange;
    };
    // Variants by the number of point lights they take; a frame uses the smallest that fits.
    // With SCENERY the program fades geometry behind the camera's focus plane; frames without a focus use
    // the plain ones, which skip that work per pixel.
    static constexpr int kLightVariants[] = {0, 2, 4, 8};
    MeshProgram meshVariants[4];
    MeshProgram sceneryVariants[4];
    MeshProgram* mesh = &meshVariants[0];
    struct UnlitProgram {
        GLuint id = 0;
        GLint viewProj, tex, alphaCut, fogAmount, cameraPos, fogColor, fogRange;
    } unlit;
    struct SkyProgram {
        GLuint id = 0;
        GLint top, horizon;
    } sky;
    struct BackdropProgram {
        GLuint id = 0;
        GLint tex;
    } backdrop;

    std::unordered_map<MeshId, GpuMesh> meshes;
    // (side, top) texture pairs as two-layer arrays, made on first use.
    std::map<std::pair<TextureId, TextureId>, GLuint> arrays;
    GLuint ArrayFor(TextureId side, TextureId top);
    void DropArrays(TextureId id);
    std::unordered_map<TextureId, GpuTexture> textures;
    MeshId nextMesh = kFirstCustomMesh;
    TextureId nextTexture = 1;
    GLuint instanceVbo = 0;
    GLuint unlitVao = 0, unlitVbo = 0;
    GLuint skyVao = 0;
    GLuint whiteTex = 0;
    TextureId dotTexture = 0;
    TextureId fontTexture = 0;
    bool fontTried = false;

    // Scratch, reused every frame.
    // What of a mesh an item draws: all of it (a box whose side faces are trimmed drops them) or one piece of
    // a box's side face from the side-face trimmer.
    static constexpr uint8_t kPartWhole = 0, kPartSideRect = 2;
    struct MeshItem {
        uint64_t key;
        float depth;
        uint32_t index;
        uint32_t rect;  // 1 + index into sideRects, 0 for none, kNoSides* for a box drawn without side faces
    };
    // Boxes drawn without side faces: both ends, or only the -z (front) or +z (back) one.
    static constexpr uint32_t kNoSides = 0xFFFFFFFFu, kNoSidesFront = 0xFFFFFFFEu, kNoSidesBack = 0xFFFFFFFDu;
    static bool IsPiece(uint32_t rect) { return rect != 0 && rect < kNoSidesBack; }
    static uint32_t Ends(uint32_t rect) { return IsPiece(rect) ? 0 : rect; }
    bool trimSideFaces = true;
    SideFaceTrimmer trimmer;
    std::vector<AxisBox> axisBoxes;
    struct AxisBoxItem {
        uint32_t index;  // into the draw list's meshes
        float depth;
    };
    std::vector<AxisBoxItem> axisBoxItems;
    std::vector<SideRect> sideRects;
    std::vector<MeshItem> pieceItems;
    GLuint pieceVbo = 0;
    GpuMesh sideQuad;  // corners (0,0), (1,0), (1,1), (0,1) in x and y; the shader places them
    std::vector<MeshItem> meshItems;
    std::vector<gl::Instance> instances;
    std::vector<gl::UnlitVertex> verts;
    std::vector<uint32_t> order;
    std::vector<Font::PlacedGlyph> glyphs;

    GlRenderer* owner = nullptr;
    RenderStats stats;
    size_t pendingTriangles = 0;
    Mat4 viewProj;
    Vec3 cameraPos, cameraRight, cameraUp, cameraForward;

    GLuint TextureOr(TextureId id, GLuint fallback) const {
        auto it = textures.find(id);
        return it == textures.end() ? fallback : it->second.id;
    }
    void UploadMesh(MeshId id, const MeshData& data);

    // The passes of a frame, in the order Render runs them.
    void BeginFrame(const DrawList& list, GlRenderer& renderer, int width, int height);
    void OpaqueMeshPass(const DrawList& list);
    void SkyPass(const DrawList& list);
    void BackdropPass(const DrawList& list);
    void SpritePass(const DrawList& list);
    void TransparentMeshPass(const DrawList& list);
    void LinePass(const DrawList& list);
    void TextPass(const DrawList& list);
    void ParticlePass(const DrawList& list);
    void UiPass(const DrawList& list, int width, int height);
    void EndFrame();

    // Picks the mesh program for the frame's point lights and sets its uniforms.
    void UseMeshProgram(const DrawList& list);
    void DrawMeshes(const DrawList& list, bool transparent);
    void SortItems(std::vector<MeshItem>& items, bool transparent);
    // Fills the instance data of `items` and uploads it to `vbo`.
    void UploadInstances(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo);
    // Draws items [begin, stop) in batches, with their instance data in `vbo`.
    void DrawBatches(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo, size_t begin,
                     size_t stop);
    void FlushUnlit(GLuint texture, GLenum mode = GL_TRIANGLES);
    void UseUnlit(const Mat4& vp, float alphaCut, float fogAmount, const DrawList& list);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UvRect uv, Color color);
    GLuint FontTexture(GlRenderer& owner);
};

}  // namespace velmar
