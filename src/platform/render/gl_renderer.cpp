/*
 * Draws one DrawList per frame with OpenGL: opaque meshes, sky, sprites, transparent meshes,
 * lines, texts, particles and then the UI. Render stores the camera in Impl and sets the mesh
 * uniforms, which the Draw methods then rely on. Meshes go through DrawMeshes, which culls and
 * sorts small items, UploadInstances, which writes one Instance per item in that order, and
 * DrawBatches, which issues the instanced calls. The unlit kinds append vertices to the shared
 * verts list, and FlushUnlit draws them with one texture, so a flush must come before a change of
 * texture, blending or clip. The GL context must be current for everything here, including
 * destruction.
 */
#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/log.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/font.hpp"
#include "platform/render/side_face_trim.hpp"

namespace velmar {
namespace {

// Must match the largest entry of kLightVariants: Render cuts the light list to this length, sizes
// its uniform arrays by it and then looks for a program variant that fits.
constexpr int kMaxPointLights = 8;
// The renderer's own quad for side-face rectangles; below the custom mesh ids, never a MeshDraw's.
constexpr MeshId kSideQuadMesh = kFirstCustomMesh - 1;
// Triangles handed to GL between flushes (see DrawMeshes).
constexpr size_t kFlushTriangles = 3000;

// Lit meshes. The software rasteriser's cost is per pixel, so everything that is constant over a face or
// varies smoothly (sun and ambient light, texture axis, fog) is worked out per vertex; the pixel shader
// makes one texture fetch from a two-layer array (side, top) and adds the per-pixel touches: the grass lip,
// box edges and point lights. POINT_LIGHTS is a constant per program variant: a loop over a uniform count
// costs as much as the rest of the shader even with no lights.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aStretchSign;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
layout(location = 9) in vec4 iExtra;
layout(location = 10) in vec4 iRect;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec2 uFogRange;
#if POINT_LIGHTS > 0
out vec3 vWorldPos;
out vec3 vNormal;
#endif
out vec2 vUv;
out vec2 vEdge;    // in-face local position times scale, for the distance to box edges
out float vBelow;  // side faces: world units below the top, minus the lip
out vec3 vLight;
out float vFog;
flat out float vLayer;
flat out vec2 vHalfSize;
flat out vec4 vColor;
flat out float vEdgeLines;
flat out float vLip;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec3 pos = aPos;
    vec3 normal = aNormal;
    if (iExtra.y > 0.5) {
        // One piece of a box's side face (iExtra.y: 1 -x, 2 +x, 3 -y, 4 +y): u from iRect.xy, z from iRect.zw
        // at the first u and iExtra.zw at the second; the quad's corners in aPos.xy.
        float face = iExtra.y - 1.0;
        float side = mod(face, 2.0) > 0.5 ? 1.0 : -1.0;
        float u = mix(iRect.x, iRect.y, aPos.x);
        vec2 zRange = aPos.x < 0.5 ? iRect.zw : iExtra.zw;
        float w = mix(zRange.x, zRange.y, aPos.y);
        if (face < 1.5) {
            pos = vec3(0.5 * side, u, w);
            normal = vec3(side, 0.0, 0.0);
        } else {
            pos = vec3(u, 0.5 * side, w);
            normal = vec3(0.0, side, 0.0);
        }
    }
    vec3 p = pos + vec3(0.0, aStretchSign * iParams.x, 0.0);
    vec4 wp = m * vec4(p, 1.0);
    mat3 m3 = mat3(m);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    // For rotation x scale the normal matrix is m3 * diag(1 / scale^2).
    vec3 n = normalize(m3 * (normal / max(s2, vec3(1e-12))));
    vec3 scale = sqrt(s2);
    vec3 an = abs(n);
    vec2 uv = an.y >= max(an.x, an.z) ? wp.xz : (an.x >= an.z ? wp.zy : wp.xy);
    vUv = uv * iParams.y;
#if POINT_LIGHTS > 0
    vWorldPos = wp.xyz;
    vNormal = n;
#endif
    // Only the two axes in the face's plane have edges on it.
    vec3 an0 = abs(normal);
    vec3 edge = pos * scale;
    vec3 halfSize = scale * 0.5;
    if (an0.x >= max(an0.y, an0.z)) {
        vEdge = edge.yz;
        vHalfSize = halfSize.yz;
    } else if (an0.y >= an0.z) {
        vEdge = edge.xz;
        vHalfSize = halfSize.xz;
    } else {
        vEdge = edge.xy;
        vHalfSize = halfSize.xy;
    }
    vLip = (iExtra.x > 0.0 && abs(normal.y) < 0.5) ? 1.0 : 0.0;
    vBelow = (0.5 - pos.y) * scale.y - iExtra.x * 0.75;
    vLayer = n.y > 0.7 ? 1.0 : 0.0;
    float sun = clamp((dot(n, -uSunDir) + 0.25) * 0.8, 0.0, 1.0);
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uSunColor * sun;
    light = mix(light, vec3(1.0), iParams.z);
#if POINT_LIGHTS == 0
    // Without point lights the light is constant over a flat face: the shoulder and the tint are applied
    // here, once per vertex.
    vec3 over = max(light - 0.9, 0.0);
    light = (min(light, 0.9) + over * 0.25 / (over + 0.25)) * iColor.rgb;
#endif
    vLight = light;
    // Fog by depth along the view, clamped per pixel: depth is linear over a face, so a long ground slab whose
    // ends lie in the fog is not fogged all along (as distance worked out at its corners would be).
    vFog = (dot(wp.xyz - uCameraPos, uCameraForward) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3);
    vColor = iColor;
    vEdgeLines = iParams.w;
    gl_Position = uViewProj * wp;
}
)";

const char* kMeshFragment = R"(
#if POINT_LIGHTS > 0
in vec3 vWorldPos;
in vec3 vNormal;
#endif
in vec2 vUv;
in vec2 vEdge;
in float vBelow;
in vec3 vLight;
in float vFog;
flat in float vLayer;
flat in vec2 vHalfSize;
flat in vec4 vColor;
flat in float vEdgeLines;
flat in float vLip;
uniform sampler2DArray uTex;
uniform vec3 uFogColor;
#if POINT_LIGHTS > 0
uniform vec3 uPointPos[POINT_LIGHTS];
uniform vec3 uPointColor[POINT_LIGHTS];
uniform float uPointRange[POINT_LIGHTS];
#endif
out vec4 fragColor;
void main() {
    // Grass over the top edge of the sides, with a tufted border.
    float tuft = abs(fract(vUv.x * 3.4) - 0.5) + abs(fract(vUv.x * 8.6 + 0.3) - 0.5) * 0.5;
    float below = vBelow - vLip * 0.3 * tuft;
    bool lip = vLip > 0.5 && below < 0.0;
    vec4 tex = texture(uTex, vec3(vUv, lip ? 1.0 : vLayer));
    vec3 light = vLight;
#if POINT_LIGHTS > 0
    vec3 n = normalize(vNormal);
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        vec3 d = uPointPos[i] - vWorldPos;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
        light += uPointColor[i] * (fall * fall * clamp(dot(n, d) / max(dist, 1e-4) * 0.75 + 0.25, 0.0, 1.0));
    }
#endif
#if POINT_LIGHTS > 0
    // A soft shoulder instead of clipping, so bright lit tops keep their texture.
    vec3 over = max(light - 0.9, 0.0);
    light = (min(light, 0.9) + over * 0.25 / (over + 0.25)) * vColor.rgb;
#endif
    float shade = 1.0;
    if (vLip > 0.5) shade = below < 0.0 ? 1.0 : 0.55 + 0.45 * clamp(below * 4.0, 0.0, 1.0);
    // Darken box edges: distance to the nearest edge of this face, in world units.
    vec2 edge = vHalfSize - abs(vEdge);
    float e = min(edge.x, edge.y);
    shade *= mix(1.0, 0.62 + 0.38 * clamp((e - 0.02) * 14.0, 0.0, 1.0), vEdgeLines);
    vec3 color = tex.rgb * light * shade;
    fragColor = vec4(mix(color, uFogColor, clamp(vFog, 0.0, 1.0)), vColor.a * tex.a);
}
)";

// Positions arrive already in world space, or in pixels for the UI, so the one matrix is the whole
// transform and quads with different transforms can share a draw call.
const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The discard keeps nearly clear texels from writing depth; a cut of 0 turns it off. Fog uses the
// distance from the camera, unlike the depth used for meshes, and a fog amount of 0 leaves the UI
// untouched.
const char* kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
uniform sampler2D uTex;
uniform float uAlphaCut;
uniform float uFogAmount;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (c.a < uAlphaCut) discard;
    float fog = uFogAmount * clamp((distance(vWorldPos, uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

// Builds one triangle from the vertex number alone, with corners (-1,-1), (3,-1) and (-1,3), which
// covers the screen without a seam. Setting z equal to w puts it at depth 1, the far plane. The
// height comes out as 0 at the bottom of the screen and 1 at the top.
const char* kSkyVertex = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient follows the height on the screen, not the view direction, so tilting the camera
// does not move it.
const char* kSkyFragment = R"(#version 330 core
in float vHeight;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uHorizon, uTop, smoothstep(0.0, 1.0, vHeight)), 1.0);
}
)";

// One mesh instance as the vertex shader reads it: attributes 3 to 6 are the matrix columns and 7
// to 10 the four vectors. DrawBatches expects the matrix at offset 0, and a new field needs an
// attribute in both UploadMesh and the shader.
struct Instance {
    float m[16];
    float color[4];
    float params[4];  // capsule stretch, tiling, emission, edge lines
    float extra[4];   // lip, side-face piece (0: none, 1 -x, 2 +x, 3 -y, 4 +y), its z range at u1
    float rect[4];    // the side-face piece: u0, u1, its z range at u0, in the box's unit coordinates
};
// The structs are uploaded byte for byte with their size as the stride: 16 + 4 * 4 floats, 128
// bytes, without padding.
static_assert(sizeof(Instance) == 32 * sizeof(float));

// Position at byte 0, texture coordinates at 12 and colour at 20. Create passes these offsets as
// plain numbers, so moving a field means changing them there.
struct UnlitVertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(UnlitVertex) == 24);

// The prefix is placed in front of the source as a separate string. The mesh shaders have no
// #version line of their own and get it this way, because it must come before other code. Returns
// 0 after logging a compile error.
GLuint CompileShader(GLenum type, const char* source, const char* name, const std::string& prefix = {}) {
    const GLuint s = glCreateShader(type);
    const char* parts[] = {prefix.c_str(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        Log::Error(std::string("GL shader '") + name + "' does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either result is checked, so one run logs the errors of both.
// Returns 0 on failure, with nothing left allocated.
GLuint LinkProgram(const char* vs, const char* fs, const char* name, const std::string& prefix = {}) {
    const GLuint v = CompileShader(GL_VERTEX_SHADER, vs, name, prefix);
    const GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, name, prefix);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes away together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        Log::Error(std::string("GL program '") + name + "' does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Of the upper-left 3x3 part only. A negative value means the transform mirrors, which reverses
// the winding of its triangles.
float Determinant3(const Mat4& m) {
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

// Columns 0 to 2 are the local axes with their scale, column 3 is the position.
Vec3 Column(const Mat4& m, int c) { return {m.At(0, c), m.At(1, c), m.At(2, c)}; }

// The six planes (a, b, c, d: inside when a x + b y + c z + d >= 0, normalised) of a view-projection.
struct Frustum {
    // In pairs per clip axis: the even entry is the -w side and the odd one the +w side.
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
            // Dividing by the length of the normal turns the plane value into a distance in world
            // units, which SphereVisible can compare with a radius. A zero normal is divided by 1,
            // to avoid NaN.
            len = std::sqrt(len);
            for (float& v : planes[i]) v /= len > 0.0f ? len : 1.0f;
        }
    }
    // Rejects a sphere only when it lies wholly behind one plane. One near a corner of the view
    // may pass although it cannot be seen, which costs a draw but loses nothing.
    bool SphereVisible(Vec3 c, float r) const {
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

}  // namespace

// Holds the GL names, the CPU copies and the scratch lists. It frees no GL object itself; the
// renderer's destructor does that, so a new GL object here needs a matching delete there.
struct GlRenderer::Impl {
    // Plain GL names without ownership: copying one shares the same GL objects, as Create does for
    // sideQuad.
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
        // Looked up once per variant, since locations may differ between programs. The point light
        // entries are -1 in the variant that declares no such uniforms.
        GLint viewProj, tex, cameraPos, cameraForward, sunDir, sunColor, ambientSky, ambientGround, fogColor,
            fogRange, pointPos, pointColor, pointRange;
    };
    // Variants by the number of point lights they take; a frame uses the smallest that fits.
    static constexpr int kLightVariants[] = {0, 2, 4, 8};
    // One per entry of kLightVariants, which must stay in ascending order because Render takes the
    // first that is large enough.
    MeshProgram meshVariants[4];
    // Points into this same object, so an Impl must stay where it was built.
    MeshProgram* mesh = &meshVariants[0];
    struct UnlitProgram {
        GLuint id = 0;
        GLint viewProj, tex, alphaCut, fogAmount, cameraPos, fogColor, fogRange;
    } unlit;
    struct SkyProgram {
        GLuint id = 0;
        GLint top, horizon;
    } sky;

    std::unordered_map<MeshId, GpuMesh> meshes;
    // (side, top) texture pairs as two-layer arrays, made on first use.
    std::map<std::pair<TextureId, TextureId>, GLuint> arrays;
    GLuint ArrayFor(TextureId side, TextureId top);
    void DropArrays(TextureId id);
    std::unordered_map<TextureId, GpuTexture> textures;
    MeshId nextMesh = kFirstCustomMesh;
    // Starts at 1 because 0 stands for no texture in materials and particle batches. Ids are not
    // handed out again after a texture is destroyed.
    TextureId nextTexture = 1;
    GLuint instanceVbo = 0;
    GLuint unlitVao = 0, unlitVbo = 0;
    GLuint skyVao = 0;
    GLuint whiteTex = 0;
    TextureId dotTexture = 0;
    TextureId fontTexture = 0;
    // Set on the first attempt whatever its outcome, so a missing font is not tried again every
    // frame.
    bool fontTried = false;

    // Scratch, reused every frame.
    // What of a mesh an item draws: all of it (a box whose side faces are trimmed drops them) or one piece of
    // a box's side face from the side-face trimmer.
    static constexpr uint8_t kPartWhole = 0, kPartSideRect = 2;
    // A small record that refers to the draw by index, so sorting does not move the draws
    // themselves.
    struct MeshItem {
        uint64_t key;
        float depth;
        uint32_t index;
        uint32_t rect;  // 1 + index into sideRects, 0 for none, kNoSides* for a box drawn without side faces
    };
    // Boxes drawn without side faces: both ends, or only the -z (front) or +z (back) one.
    static constexpr uint32_t kNoSides = 0xFFFFFFFFu, kNoSidesFront = 0xFFFFFFFEu, kNoSidesBack = 0xFFFFFFFDu;
    // The kNoSides values sit at the very top of the range with kNoSidesBack the lowest, so
    // anything from 1 up to it is a piece number.
    static bool IsPiece(uint32_t rect) { return rect != 0 && rect < kNoSidesBack; }
    // Reduces rect to what matters for batching: 0 when the full index range is drawn, otherwise
    // which ends of the box remain.
    static uint32_t Ends(uint32_t rect) { return IsPiece(rect) ? 0 : rect; }
    bool trimSideFaces = true;
    SideFaceTrimmer trimmer;
    // Parallel to axisBoxItems: entry k of both describes the same box, and a SideRect refers to
    // it by that number.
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
    std::vector<Instance> instances;
    // Vertices waiting for FlushUnlit, which also empties the list. Whatever is left here is drawn
    // with the texture and state of the next flush.
    std::vector<UnlitVertex> verts;
    std::vector<uint32_t> order;
    std::vector<Font::PlacedGlyph> glyphs;

    // Not owned; set at the start of each Render so that DrawUi can create the font texture
    // through it.
    GlRenderer* owner = nullptr;
    RenderStats stats;
    // Carried over from batch to batch, so many small batches together also lead to a flush.
    size_t pendingTriangles = 0;
    Mat4 viewProj;
    Vec3 cameraPos, cameraRight, cameraUp, cameraForward;

    // Unknown and destroyed ids give the fallback, so a draw with an old id still appears, only
    // without its picture.
    GLuint TextureOr(TextureId id, GLuint fallback) const {
        auto it = textures.find(id);
        return it == textures.end() ? fallback : it->second.id;
    }
    void UploadMesh(MeshId id, const MeshData& data);
    void DrawMeshes(const DrawList& list, bool transparent);
    void SortItems(std::vector<MeshItem>& items, bool transparent);
    // Fills the instance data of `items` and uploads it to `vbo`.
    void UploadInstances(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo);
    // Draws items [begin, stop) in batches, with their instance data in `vbo`.
    void DrawBatches(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo, size_t begin,
                     size_t stop);
    void FlushUnlit(GLuint texture, GLenum mode = GL_TRIANGLES);
    void DrawSprites(const DrawList& list);
    void DrawTexts(const DrawList& list);
    void DrawLines(const DrawList& list);
    void DrawParticles(const DrawList& list);
    void DrawUi(const DrawList& list, int width, int height);
    void UseUnlit(const Mat4& vp, float alphaCut, float fogAmount, const DrawList& list);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UvRect uv, Color color);
    GLuint FontTexture(GlRenderer& owner);
};

GlRenderer::GlRenderer() : m_Impl(std::make_unique<Impl>()) {}

// Returns null after logging when the context is below 3.3 or a shader fails. The half-built
// renderer is then destroyed as usual, which works because GL ignores the name 0 when deleting.
std::unique_ptr<GlRenderer> GlRenderer::Create() {
    // The version comes as major * 10 + minor, so 33 is 3.3.
    if (epoxy_gl_version() < 33) {
        Log::Error("OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) +
                   "." + std::to_string(epoxy_gl_version() % 10));
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& d = *r->m_Impl;
    d.unlit.id = LinkProgram(kUnlitVertex, kUnlitFragment, "unlit");
    d.sky.id = LinkProgram(kSkyVertex, kSkyFragment, "sky");
    if (!d.unlit.id || !d.sky.id) return nullptr;
    for (int v = 0; v < 4; ++v) {
        Impl::MeshProgram& m = d.meshVariants[v];
        // The same sources are built four times with a different POINT_LIGHTS, so all of them must
        // compile with and without the point light code.
        m.pointLights = Impl::kLightVariants[v];
        m.id = LinkProgram(kMeshVertex, kMeshFragment, "mesh",
                           "#version 330 core\n#define POINT_LIGHTS " + std::to_string(m.pointLights) + "\n");
        if (!m.id) return nullptr;
        const GLuint mp = m.id;
        m.viewProj = glGetUniformLocation(mp, "uViewProj");
        m.tex = glGetUniformLocation(mp, "uTex");
        m.cameraPos = glGetUniformLocation(mp, "uCameraPos");
        m.cameraForward = glGetUniformLocation(mp, "uCameraForward");
        m.sunDir = glGetUniformLocation(mp, "uSunDir");
        m.sunColor = glGetUniformLocation(mp, "uSunColor");
        m.ambientSky = glGetUniformLocation(mp, "uAmbientSky");
        m.ambientGround = glGetUniformLocation(mp, "uAmbientGround");
        m.fogColor = glGetUniformLocation(mp, "uFogColor");
        m.fogRange = glGetUniformLocation(mp, "uFogRange");
        m.pointPos = glGetUniformLocation(mp, "uPointPos");
        m.pointColor = glGetUniformLocation(mp, "uPointColor");
        m.pointRange = glGetUniformLocation(mp, "uPointRange");
    }
    const GLuint up = d.unlit.id;
    d.unlit.viewProj = glGetUniformLocation(up, "uViewProj");
    d.unlit.tex = glGetUniformLocation(up, "uTex");
    d.unlit.alphaCut = glGetUniformLocation(up, "uAlphaCut");
    d.unlit.fogAmount = glGetUniformLocation(up, "uFogAmount");
    d.unlit.cameraPos = glGetUniformLocation(up, "uCameraPos");
    d.unlit.fogColor = glGetUniformLocation(up, "uFogColor");
    d.unlit.fogRange = glGetUniformLocation(up, "uFogRange");
    d.sky.top = glGetUniformLocation(d.sky.id, "uTop");
    d.sky.horizon = glGetUniformLocation(d.sky.id, "uHorizon");

    // Must come before the first UploadMesh below, which binds instanceVbo.
    glGenBuffers(1, &d.instanceVbo);
    glGenBuffers(1, &d.pieceVbo);
    // Stays empty: the sky takes no attributes, but a core profile still needs a vertex array
    // bound to draw.
    glGenVertexArrays(1, &d.skyVao);

    glGenVertexArrays(1, &d.unlitVao);
    glGenBuffers(1, &d.unlitVbo);
    glBindVertexArray(d.unlitVao);
    // The vertex array remembers which buffer each attribute reads. FlushUnlit later replaces the
    // contents of this same buffer, so the setup holds for good.
    glBindBuffer(GL_ARRAY_BUFFER, d.unlitVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    // Normalised, so the shader sees bytes 0 to 255 as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UnlitVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);

    // Multiplying by this single texel leaves the vertex colour as it is, so untextured quads can
    // use the same shader.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &d.whiteTex);
    glBindTexture(GL_TEXTURE_2D, d.whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    for (MeshId id : {kBoxMesh, kWedgeMesh, kSphereMesh, kCapsuleMesh}) d.UploadMesh(id, MakeBuiltinMesh(id));
    MeshData quad;
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 1, 0}})
        quad.vertices.push_back({p, {0, 0, 1}, 0.0f});
    quad.indices = {0, 1, 2, 0, 2, 3};
    // Uploaded like any mesh and then taken out of the map, so a MeshDraw with this id is skipped
    // as unknown. The destructor therefore has to delete it separately.
    d.UploadMesh(kSideQuadMesh, quad);
    d.sideQuad = d.meshes[kSideQuadMesh];
    d.meshes.erase(kSideQuadMesh);

    // A soft round dot for untextured particles.
    Image dot(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Takes pixel centres to the range -1 to 1: x = 0 gives about -0.98 and x = 63 about
            // 0.98, so the dot is symmetric.
            const float dx = (x + 0.5f) / 32.0f - 1.0f, dy = (y + 0.5f) / 32.0f - 1.0f;
            const float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            // A smoothstep over the distance from the centre: halfway out a is 0.5 and the alpha
            // 128, while the corners clamp to 0.
            dot.Set(x, y, {255, 255, 255, Byte(a * a * (3.0f - 2.0f * a))});
        }
    }
    d.dotTexture = r->CreateTexture(dot, TextureFilter::Linear);

    // Only reported; the renderer is still returned.
    if (glGetError() != GL_NO_ERROR) Log::Error("GL reported an error while setting up the renderer");
    return r;
}

// The context must still be current. Names that were never created are 0, which GL ignores, so
// this also cleans up after a Create that failed halfway.
GlRenderer::~GlRenderer() {
    Impl& d = *m_Impl;
    for (auto& [id, m] : d.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : d.textures) glDeleteTextures(1, &t.id);
    for (auto& [key, a] : d.arrays) glDeleteTextures(1, &a);
    glDeleteVertexArrays(1, &d.sideQuad.vao);
    glDeleteBuffers(1, &d.sideQuad.vbo);
    glDeleteBuffers(1, &d.sideQuad.ibo);
    glDeleteTextures(1, &d.whiteTex);
    glDeleteBuffers(1, &d.instanceVbo);
    glDeleteBuffers(1, &d.pieceVbo);
    glDeleteBuffers(1, &d.unlitVbo);
    glDeleteVertexArrays(1, &d.unlitVao);
    glDeleteVertexArrays(1, &d.skyVao);
    for (auto& m : d.meshVariants) glDeleteProgram(m.id);
    glDeleteProgram(d.unlit.id);
    glDeleteProgram(d.sky.id);
}

// Blocks until GL has completed all commands given so far, unlike the glFlush calls in the mesh
// code, which do not wait.
void GlRenderer::Finish() { glFinish(); }

// Takes effect at the next Render. When off, boxes go through as whole meshes with all six faces.
void GlRenderer::SetSideFaceTrim(bool on) { m_Impl->trimSideFaces = on; }

std::string GlRenderer::DeviceName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, for instance without a context, and a std::string must not be
    // built from that.
    return s ? s : "";
}

// An empty image gives kNoTexture and uses up no id.
TextureId GlRenderer::CreateTexture(const Image& image, TextureFilter filter) {
    if (image.Empty()) return kNoTexture;
    Impl::GpuTexture t;
    t.filter = filter;
    glGenTextures(1, &t.id);
    const TextureId id = m_Impl->nextTexture++;
    // Stored before the upload, because UpdateTexture finds the texture and its filter through the
    // map.
    m_Impl->textures[id] = t;
    UpdateTexture(id, image);
    return id;
}

// The new image may have another size, since the storage is specified anew. Unknown ids and empty
// images leave everything as it was.
void GlRenderer::UpdateTexture(TextureId id, const Image& image) {
    auto it = m_Impl->textures.find(id);
    if (it == m_Impl->textures.end() || image.Empty()) return;
    Impl::GpuTexture& t = it->second;
    t.width = image.Width();
    t.height = image.Height();
    // A copy is at most 512 * 512 * 4 bytes, 1 MB. A larger texture keeps none, so when a mesh
    // uses it ArrayFor takes the other layer or plain white instead.
    t.pixels = t.width <= 512 && t.height <= 512 ? image : Image();
    // The arrays hold copies of the old pixels; ArrayFor builds them again at the next use.
    m_Impl->DropArrays(id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    const bool linear = t.filter == TextureFilter::Linear;
    // The mipmapped minifying filter below needs the full chain of levels; without it the texture
    // would be incomplete and would not sample properly.
    if (linear) glGenerateMipmap(GL_TEXTURE_2D);
    // Bilinear within the nearest mip level: trilinear costs the software rasteriser twice the fetches.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void GlRenderer::DestroyTexture(TextureId id) {
    auto it = m_Impl->textures.find(id);
    if (it == m_Impl->textures.end()) return;
    glDeleteTextures(1, &it->second.id);
    m_Impl->textures.erase(it);
    // Otherwise an array made from this id would stay in the map with its pixels.
    m_Impl->DropArrays(id);
}

// Returns the cached array for the pair, or builds it from the kept CPU pixels. The result belongs
// to the cache and stays valid until DropArrays runs for either id. A new array is left bound to
// the active texture unit.
GLuint GlRenderer::Impl::ArrayFor(TextureId side, TextureId top) {
    const auto key = std::make_pair(side, top);
    auto found = arrays.find(key);
    if (found != arrays.end()) return found->second;
    const auto layer = [&](TextureId id) -> const Image* {
        auto t = textures.find(id);
        return t != textures.end() && !t->second.pixels.Empty() ? &t->second.pixels : nullptr;
    };
    const Image* a = layer(side);
    const Image* b = layer(top);
    const Image white(1, 1, {255, 255, 255, 255});
    // A missing side takes the top picture and a missing top takes the side's; when both are
    // missing, the two layers are white.
    if (!a) a = b ? b : &white;
    if (!b) b = a;
    // Layers share one size: the top texture is resampled to the side's when they differ.
    Image topLayer;
    if (b->Width() != a->Width() || b->Height() != a->Height()) {
        topLayer = Image(a->Width(), a->Height());
        // Takes the nearest texel: with a side 64 wide and a top 128 wide, column 10 reads column
        // 20 of the top.
        for (int y = 0; y < a->Height(); ++y)
            for (int x = 0; x < a->Width(); ++x)
                topLayer.Set(x, y, b->Get(x * b->Width() / a->Width(), y * b->Height() / a->Height()));
        b = &topLayer;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Reserves both layers without data, since the two pictures lie in separate memory and are
    // filled in one at a time.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, a->Width(), a->Height(), 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, a->Width(), a->Height(), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    a->Data());
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 1, a->Width(), a->Height(), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    b->Data());
    // Must follow both layer uploads, because the smaller levels are computed from them.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // Filtering is linear here whatever TextureFilter the source textures were created with.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    arrays[key] = id;
    return id;
}

// Drops the arrays that use the id as side or as top. Erasing gives the next position, so the loop
// steps on by itself only when it keeps an entry.
void GlRenderer::Impl::DropArrays(TextureId id) {
    for (auto it = arrays.begin(); it != arrays.end();) {
        if (it->first.first == id || it->first.second == id) {
            glDeleteTextures(1, &it->second);
            it = arrays.erase(it);
        } else {
            ++it;
        }
    }
}

// Expects an id that is not in use: the map entry is overwritten without deleting earlier buffers.
void GlRenderer::Impl::UploadMesh(MeshId id, const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, stretchSign)));
    // The index buffer binding is part of the vertex array, so it must be made while m.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Attributes 3 to 10 advance once per instance, not per vertex. Their pointers are not set
    // here, because DrawBatches sets them anew for each chunk.
    for (int i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    meshes[id] = m;
}

// A mesh without vertices or indices returns 0 and takes no id.
MeshId GlRenderer::CreateMesh(const MeshData& mesh) {
    if (mesh.vertices.empty() || mesh.indices.empty()) return 0;
    const MeshId id = m_Impl->nextMesh++;
    m_Impl->UploadMesh(id, mesh);
    return id;
}

void GlRenderer::DestroyMesh(MeshId id) {
    // The built-in meshes are uploaded once in Create and cannot be destroyed through here.
    if (id < kFirstCustomMesh) return;
    auto it = m_Impl->meshes.find(id);
    if (it == m_Impl->meshes.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    m_Impl->meshes.erase(it);
}

void GlRenderer::SetViewport(int width, int height) {
    // A zero or negative size, as a minimised window may report, becomes 1, so the viewport and
    // the image in ReadPixels keep at least one pixel.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

namespace {

// A box whose axes are the world axes (positive scale, no rotation): its side faces can be trimmed.
bool IsAxisBox(const Mat4& t, AxisBox& out) {
    const Vec3 c0 = Column(t, 0), c1 = Column(t, 1), c2 = Column(t, 2);
    // The tolerance grows with the box: scales of 10, 1 and 4 allow stray terms up to 0.000015, so
    // rounding errors in a large transform do not disqualify it.
    const float tol = 1e-6f * (std::fabs(c0.x) + std::fabs(c1.y) + std::fabs(c2.z));
    if (std::fabs(c0.y) > tol || std::fabs(c0.z) > tol || std::fabs(c1.x) > tol || std::fabs(c1.z) > tol ||
        std::fabs(c2.x) > tol || std::fabs(c2.y) > tol)
        return false;
    // Mirrored and flat boxes are refused as well and get drawn whole.
    if (!(c0.x > 0.0f && c1.y > 0.0f && c2.z > 0.0f)) return false;
    out.centre = Column(t, 3);
    // The built-in box is one unit wide, so half of each axis scale is its half size.
    out.half = {c0.x * 0.5f, c1.y * 0.5f, c2.z * 0.5f};
    return true;
}

// Packs what must be equal within a draw call into one number: mirroring in bit 0, the top texture
// in bits 1 to 19, the texture in bits 20 to 39, the part in bits 40 and 41 and the mesh above
// that. Mesh 3 with part 2 gives 14 << 40. Sorting by it thus groups by mesh, then part, then
// texture. Tint, tiling and the like are left out because they travel per instance. Texture ids
// beyond these widths would share keys.
uint64_t BatchKey(MeshId mesh, uint8_t part, const Material& material, bool mirrored) {
    return (static_cast<uint64_t>(mesh * 4u + part) << 40) |
           (static_cast<uint64_t>(material.texture & 0xFFFFF) << 20) |
           (static_cast<uint64_t>(material.topTexture & 0x7FFFF) << 1) | (mirrored ? 1 : 0);
}

}  // namespace

// Runs twice per frame, once for opaque and once for transparent meshes. Only the opaque pass can
// collect axis boxes; it then draws in three steps: the boxes without their sides, the visible
// side pieces, and the remaining meshes.
void GlRenderer::Impl::DrawMeshes(const DrawList& list, bool transparent) {
    meshItems.clear();
    axisBoxes.clear();
    axisBoxItems.clear();
    sideRects.clear();
    const Frustum frustum(viewProj);
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& m = list.meshes[i];
        // Each draw belongs to exactly one pass, with 0.999 as the border, so a tiny rounding
        // error in alpha does not make a mesh transparent.
        if ((m.material.color.a < 0.999f) != transparent) continue;
        // Skips destroyed or unknown ids here, so the lookup with [] in DrawBatches cannot add an
        // empty mesh to the map.
        if (!meshes.count(m.mesh)) continue;
        // Custom meshes are not culled, since their extent is not recorded.
        if (m.mesh < kFirstCustomMesh) {
            // Built-in shapes fit in a sphere of half the unit cube's diagonal (capsules: plus the stretch).
            const Vec3 c0 = Column(m.transform, 0), c1 = Column(m.transform, 1), c2 = Column(m.transform, 2);
            // The three axis lengths give half the diagonal: scales of 2, 1 and 2 give 0.5 *
            // sqrt(9), a radius of 1.5.
            const float radius = 0.5f * std::sqrt(c0.SqrLength() + c1.SqrLength() + c2.SqrLength()) +
                                 std::fabs(m.capsuleStretch) * c1.Length();
            if (!frustum.SphereVisible(Column(m.transform, 3), radius)) continue;
        }
        // A mirrored transform turns the winding around: such instances get their own batch.
        const bool mirrored = Determinant3(m.transform) < 0.0f;
        // Measured along the view direction to the centre of the object, not as a distance to its
        // surface.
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
    // Must come before the upload, because instance k in the buffer belongs to item k.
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
    // The first item that sorts after the whole boxes. Their part 0 is below the piece part 2, and
    // meshes with higher ids come later. This needs the order by key, which holds because axis
    // boxes occur only in the opaque pass.
    const size_t split = static_cast<size_t>(
        std::lower_bound(meshItems.begin(), meshItems.end(), piecesKey,
                         [](const MeshItem& item, uint64_t key) { return item.key < key; }) -
        meshItems.begin());
    DrawBatches(list, meshItems, instanceVbo, 0, split);
    glFlush();
    pendingTriangles = 0;
    // Each resulting rectangle names its box by position in axisBoxes, which is the same position
    // in axisBoxItems.
    trimmer.Trim(axisBoxes, cameraPos, sideRects);
    pieceItems.clear();
    for (uint32_t r = 0; r < sideRects.size(); ++r) {
        const AxisBoxItem& owner = axisBoxItems[sideRects[r].box];
        const MeshDraw& m = list.meshes[owner.index];
        pieceItems.push_back(
            {BatchKey(m.mesh, kPartSideRect, m.material, false), owner.depth, owner.index, r + 1});
    }
    SortItems(pieceItems, false);
    // A separate buffer, because instanceVbo must keep the whole meshes for the last DrawBatches
    // call below.
    UploadInstances(list, pieceItems, pieceVbo);
    DrawBatches(list, pieceItems, pieceVbo, 0, pieceItems.size());
    DrawBatches(list, meshItems, instanceVbo, split, meshItems.size());
}

void GlRenderer::Impl::SortItems(std::vector<MeshItem>& items, bool transparent) {
    // Blending needs the farthest first, so the key is ignored here and only neighbours that
    // happen to share it form a batch.
    if (transparent) {
        std::sort(items.begin(), items.end(),
                  [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
    } else {
        // Front to back within a batch, so hidden fragments fail the depth test before shading.
        std::sort(items.begin(), items.end(), [](const MeshItem& a, const MeshItem& b) {
            // Index and rect settle equal depths. std::sort may reorder equal items, and where
            // faces coincide the last one drawn wins, so an unsettled order could flicker between
            // frames.
            if (a.key != b.key) return a.key < b.key;
            if (a.depth != b.depth) return a.depth < b.depth;
            return a.index != b.index ? a.index < b.index : a.rect < b.rect;
        });
    }
}

// Writes one Instance per item in the order of the list, so it has to run after SortItems and
// before DrawBatches for the same items. For pieces, sideRects must still hold the rectangles they
// refer to.
void GlRenderer::Impl::UploadInstances(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo) {
    instances.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const MeshDraw& m = list.meshes[items[k].index];
        Instance& inst = instances[k];
        // The matrix is stored by columns, which is how the shader puts iM0 to iM3 together.
        std::memcpy(inst.m, m.transform.m, sizeof(inst.m));
        inst.color[0] = m.material.color.r;
        inst.color[1] = m.material.color.g;
        inst.color[2] = m.material.color.b;
        inst.color[3] = m.material.color.a;
        inst.params[0] = m.capsuleStretch;
        inst.params[1] = m.material.tiling;
        inst.params[2] = m.material.emission;
        // Edge lines and the lip are limited to the box, since the shader measures both from the
        // faces of a unit cube.
        inst.params[3] = (m.material.edgeLines && m.mesh == kBoxMesh) ? 1.0f : 0.0f;
        inst.extra[0] = m.mesh == kBoxMesh ? m.material.lip : 0.0f;
        inst.extra[1] = inst.extra[2] = inst.extra[3] = 0.0f;
        inst.rect[0] = inst.rect[1] = inst.rect[2] = inst.rect[3] = 0.0f;
        if (IsPiece(items[k].rect)) {
            const SideRect& r = sideRects[items[k].rect - 1];
            // Shifted by one so that 0 can mean an ordinary mesh in the shader: faces 0 to 3
            // become 1 to 4.
            inst.extra[1] = static_cast<float>(r.face + 1);
            // The z range at u1 goes here and the one at u0 into rect, so a piece may be higher at
            // one end than at the other.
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
    // Null data asks for new storage first, so the driver need not wait for draws that still read
    // the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                    instances.data());
}

// Uses the uniforms already set on the mesh program by Render, and expects culling to be on.
// Ranges with nothing in them return without touching GL.
void GlRenderer::Impl::DrawBatches(const DrawList& list, const std::vector<MeshItem>& items, GLuint vbo,
                                   size_t begin, size_t stop) {
    if (begin >= stop) return;
    glUseProgram(mesh->id);
    size_t start = begin;
    while (start < stop) {
        // A batch, cut where boxes drawn without their side faces start or stop, so that the order stays.
        const uint32_t ends = Ends(items[start].rect);
        const bool noSides = ends != 0;
        // Equal keys mean the same mesh, part, textures and mirroring, so the first item can stand
        // for the whole run when state is set.
        size_t end = start + 1;
        while (end < stop && items[end].key == items[start].key && Ends(items[end].rect) == ends) ++end;
        const MeshDraw& first = list.meshes[items[start].index];
        // Reads back bits 40 and 41 of the key, where BatchKey put the part.
        const auto part = static_cast<uint8_t>((items[start].key >> 40) & 3);
        const GpuMesh& gm = part == kPartSideRect ? sideQuad : meshes[first.mesh];
        // Without side faces a box is its last twelve indices: the +z face, then the -z face.
        const GLsizei indexCount = !noSides ? gm.indexCount : (ends == kNoSides ? 12 : 6);
        // Box indices 24 to 29 are the +z face and 30 to 35 the -z face. A camera in front sees -z
        // and starts at 30; the other cases start at 24. This depends on the index order of the
        // built-in box mesh.
        const size_t firstIndex = !noSides ? 0 : (ends == kNoSidesFront ? 30 : 24);
        const void* indexOffset = reinterpret_cast<void*>(firstIndex * sizeof(uint32_t));
        // Side rectangles face the camera by construction; their corner order is not a winding.
        if (part == kPartSideRect) glDisable(GL_CULL_FACE);
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const TextureId sideId = first.material.texture;
        // Without a top texture both layers show the side's picture.
        const TextureId topId = first.material.topTexture ? first.material.topTexture : sideId;
        // Chosen before ArrayFor, which may bind a texture itself while building an array.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, ArrayFor(sideId, topId));
        // Our view flips handedness, so counter-clockwise meshes appear clockwise on screen.
        glFrontFace((items[start].key & 1) ? GL_CCW : GL_CW);
        const size_t triangles = static_cast<size_t>(indexCount / 3);
        // How many instances make up about 3000 triangles: 250 for a full box of 12. A mesh with
        // more triangles than that is drawn one instance per call, and the inner maximum avoids
        // dividing by zero.
        const size_t perChunk = std::max<size_t>(1, kFlushTriangles / std::max<size_t>(triangles, 1));
        for (size_t chunk = start; chunk < end; chunk += perChunk) {
            const size_t count = std::min(perChunk, end - chunk);
            // These calls have no parameter for a first instance, so each chunk moves the
            // attribute pointers instead: instance 250 starts at byte 250 * 128 = 32000.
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
        // Back on for the next batch, which may be an ordinary mesh.
        if (part == kPartSideRect) glEnable(GL_CULL_FACE);
        start = end;
    }
    // Counts the pieces apart from the meshes, so a trimmed box is still one mesh instance however
    // many pieces its sides became.
    for (size_t k = begin; k < stop; ++k) {
        const MeshItem& item = items[k];
        const bool piece = IsPiece(item.rect);
        (piece ? stats.sideFacePieces : stats.meshInstances) += 1;
    }
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Selects the unlit program and sets its uniforms. It must run before FlushUnlit whenever another
// program was in use, and the camera position it passes on is the one stored by Render.
void GlRenderer::Impl::UseUnlit(const Mat4& vp, float alphaCut, float fogAmount, const DrawList& list) {
    glUseProgram(unlit.id);
    glUniformMatrix4fv(unlit.viewProj, 1, GL_FALSE, vp.m);
    glUniform1i(unlit.tex, 0);
    glUniform1f(unlit.alphaCut, alphaCut);
    glUniform1f(unlit.fogAmount, fogAmount);
    glUniform3f(unlit.cameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
    const Environment& e = list.environment;
    glUniform3f(unlit.fogColor, e.fogColor.r, e.fogColor.g, e.fogColor.b);
    glUniform2f(unlit.fogRange, e.fogStart, e.fogEnd);
}

// Appends two triangles, a b c and a c d, as six full vertices because FlushUnlit draws without
// indices. Nothing reaches GL yet. The winding may vary, since culling is off while unlit quads
// are drawn.
void GlRenderer::Impl::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UvRect uv, Color color) {
    const uint8_t r = Byte(color.r), g = Byte(color.g), bl = Byte(color.b), al = Byte(color.a);
    // a: bottom-left, b: bottom-right, c: top-right, d: top-left; uv v0 is the top row of the picture.
    const UnlitVertex va{a.x, a.y, a.z, uv.u0, uv.v1, r, g, bl, al};
    const UnlitVertex vb{b.x, b.y, b.z, uv.u1, uv.v1, r, g, bl, al};
    const UnlitVertex vc{c.x, c.y, c.z, uv.u1, uv.v0, r, g, bl, al};
    const UnlitVertex vd{d.x, d.y, d.z, uv.u0, uv.v0, r, g, bl, al};
    verts.insert(verts.end(), {va, vb, vc, va, vc, vd});
}

// Draws all waiting vertices with one texture and the current program, blending and scissor, then
// clears the list. With nothing waiting it does nothing, so callers may flush before their first
// quad.
void GlRenderer::Impl::FlushUnlit(GLuint texture, GLenum mode) {
    if (verts.empty()) return;
    glBindVertexArray(unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UnlitVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
    ++stats.drawCalls;
    verts.clear();
}

void GlRenderer::Impl::DrawSprites(const DrawList& list) {
    if (list.sprites.empty()) return;
    // Sorts numbers instead of the sprites, since the list is const and its entries are larger.
    order.resize(list.sprites.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Back to front within each sort order, so translucent edges blend over what is behind them.
    std::vector<float> depth(order.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        depth[i] = Dot(Column(list.sprites[i].transform, 3) - cameraPos, cameraForward);
    }
    // The sort order counts before the depth. Being stable, the sort keeps sprites that tie on
    // both in list order, so they do not swap between frames.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const SpriteDraw& sa = list.sprites[a];
        const SpriteDraw& sb = list.sprites[b];
        if (sa.sortOrder != sb.sortOrder) return sa.sortOrder < sb.sortOrder;
        return depth[a] > depth[b];
    });
    // Sprites write depth, so texels with alpha below 0.1 are discarded; otherwise the clear
    // border of a picture would hide things drawn later behind it.
    UseUnlit(viewProj, 0.1f, 1.0f, list);
    GLuint current = 0;
    for (uint32_t i : order) {
        const SpriteDraw& s = list.sprites[i];
        const GLuint tex = TextureOr(s.texture, whiteTex);
        if (tex != current) {
            // The waiting quads belong to the previous texture and must be drawn before switching.
            // On the first sprite the list is empty, so the 0 in current is not used.
            FlushUnlit(current);
            current = tex;
        }
        // The pivot is a fraction of the size and lands on the origin: a width of 2 spans -1 to 1
        // with pivot 0.5, and 0 to 2 with pivot 0.
        const float x0 = -s.pivot.x * s.size.x, x1 = (1.0f - s.pivot.x) * s.size.x;
        const float y0 = -s.pivot.y * s.size.y, y1 = (1.0f - s.pivot.y) * s.size.y;
        UvRect uv = s.uv;
        // Swaps the picture, not the corners, so the sprite keeps its place around the pivot.
        if (s.flipX) std::swap(uv.u0, uv.u1);
        Vec3 a, b, c, d;
        if (s.billboard) {
            const Vec3 o = Column(s.transform, 3);
            // A billboard keeps the position and scale of its transform but replaces its rotation
            // with the camera's axes.
            const float sx = Column(s.transform, 0).Length(), sy = Column(s.transform, 1).Length();
            const Vec3 r = cameraRight * sx, u = cameraUp * sy;
            a = o + r * x0 + u * y0;
            b = o + r * x1 + u * y0;
            c = o + r * x1 + u * y1;
            d = o + r * x0 + u * y1;
        } else {
            a = s.transform.TransformPoint({x0, y0, 0});
            b = s.transform.TransformPoint({x1, y0, 0});
            c = s.transform.TransformPoint({x1, y1, 0});
            d = s.transform.TransformPoint({x0, y1, 0});
        }
        Quad(a, b, c, d, uv, s.tint);
        ++stats.sprites;
    }
    FlushUnlit(current);
}

// Uploads the font atlas on first use. Returns 0 when there is no usable font, which callers take
// as a sign to skip text.
GLuint GlRenderer::Impl::FontTexture(GlRenderer& owner) {
    if (!fontTried) {
        fontTried = true;
        const Font& f = Font::Default();
        if (f.IsValid()) fontTexture = owner.CreateTexture(f.Atlas(), TextureFilter::Linear);
    }
    return TextureOr(fontTexture, 0);
}

// Only collects quads; Render sets up the program before and flushes them with the font texture
// after. All texts therefore share one draw call.
void GlRenderer::Impl::DrawTexts(const DrawList& list) {
    const Font& font = Font::Default();
    for (const TextDraw& t : list.texts) {
        font.Layout(t.text, t.size, t.align, glyphs);
        if (glyphs.empty()) continue;
        const Vec2 extent = font.Measure(t.text, t.size);
        // Layout starts the block at x = 0. The shift puts the transform's origin at the left
        // edge, the middle or the right edge: a centred block 4 wide moves by -2.
        const float offsetX =
            t.align == TextAlign::Left ? 0.0f : (t.align == TextAlign::Center ? -extent.x * 0.5f : -extent.x);
        // Centres the block vertically and turns y upwards: in a block 2 high, a glyph from 0.2 to
        // 0.9 below the top ends up between 0.1 and 0.8.
        const float offsetY = extent.y * 0.5f;
        const Vec3 o = Column(t.transform, 3);
        // The scale of the transform still counts for billboards, through the length of its axes.
        const Vec3 r = t.billboard ? cameraRight * Column(t.transform, 0).Length() : Column(t.transform, 0);
        const Vec3 u = t.billboard ? cameraUp * Column(t.transform, 1).Length() : Column(t.transform, 1);
        for (const Font::PlacedGlyph& g : glyphs) {
            const float gx0 = g.x0 + offsetX, gx1 = g.x1 + offsetX;
            const float gy0 = offsetY - g.y1, gy1 = offsetY - g.y0;  // layout y grows down
            Quad(o + r * gx0 + u * gy0, o + r * gx1 + u * gy0, o + r * gx1 + u * gy1, o + r * gx0 + u * gy1,
                 g.uv, t.color);
            ++stats.textGlyphs;
        }
    }
}

// Only collects quads, like the texts; Render flushes them with the white texel, so their texture
// coordinates do not matter.
void GlRenderer::Impl::DrawLines(const DrawList& list) {
    for (const LineDraw& l : list.lines) {
        const Vec3* p = &list.linePoints[l.firstPoint];
        const uint32_t n = l.pointCount;
        const float half = l.width * 0.5f;
        // A ribbon facing the camera, with joins shared between segments.
        Vec3 prevL, prevR;
        for (uint32_t i = 0; i < n; ++i) {
            // Inner points use the direction from the previous to the next point, which averages
            // the bend; the two end points use their only neighbour. The clamped indices keep both
            // reads inside the line.
            const Vec3 dir = (p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]).Normalized();
            Vec3 side = Cross(dir, p[i] - cameraPos).Normalized();
            // The cross product vanishes where the line points straight at the camera or the
            // neighbouring points coincide. The camera's up axis stands in, so the ribbon keeps
            // its width.
            if (side.SqrLength() == 0.0f) side = cameraUp;
            const Vec3 left = p[i] + side * half, right = p[i] - side * half;
            // The first point only gives an edge, so n points make n - 1 quads. Each reuses the
            // edge of the one before, leaving no gaps at the bends.
            if (i > 0) {
                Quad(prevR, right, left, prevL, {}, l.color);
                ++stats.lineSegments;
            }
            prevL = left;
            prevR = right;
        }
    }
}

void GlRenderer::Impl::DrawParticles(const DrawList& list) {
    for (const ParticleBatch& b : list.particleBatches) {
        // Additive leaves the background at full strength and adds the colour on top; otherwise
        // the particle covers it by its alpha.
        glBlendFunc(GL_SRC_ALPHA, b.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        const GLuint tex = TextureOr(b.texture ? b.texture : dotTexture, whiteTex);
        for (uint32_t k = 0; k < b.count; ++k) {
            const ParticleDraw& pd = list.particles[b.first + k];
            const float h = pd.size * 0.5f;
            const float ang = pd.rotation * kDegToRad;
            // Turns the camera's axes within the view plane and scales them by half the size. At
            // 90 degrees right becomes up and up becomes left.
            const Vec3 r = (cameraRight * std::cos(ang) + cameraUp * std::sin(ang)) * h;
            const Vec3 u = (cameraUp * std::cos(ang) - cameraRight * std::sin(ang)) * h;
            const Vec3 o = pd.position;
            Quad(o - r - u, o + r - u, o + r + u, o - r + u, {}, pd.color);
            ++stats.particles;
        }
        // Flushed once per batch, since blending and texture belong to the batch. Particles are
        // drawn in list order, without sorting by depth.
        FlushUnlit(tex);
    }
    // Back to normal blending for the UI, which is drawn next and does not set its own.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::Impl::DrawUi(const DrawList& list, int width, int height) {
    if (list.ui.empty()) return;
    const Font& font = Font::Default();
    UseUnlit(PixelProjection(width, height), 0.0f, 0.0f, list);
    // Without the depth test, the list order alone decides what lies on top.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    GLuint current = 0;
    bool clip = false;
    ScreenRect clipRect;
    // Rounds outwards so that partly covered pixels stay: x 10.4 with width 5.2 becomes 10 to 16.
    // Negative sizes become 0, since glScissor rejects them, and nothing is drawn then.
    const auto applyClip = [&](bool on, ScreenRect rect) {
        if (on) {
            glEnable(GL_SCISSOR_TEST);
            const int x0 = static_cast<int>(std::floor(rect.x));
            const int y1 = static_cast<int>(std::ceil(rect.y + rect.height));
            const int w = std::max(0, static_cast<int>(std::ceil(rect.x + rect.width)) - x0);
            const int h = std::max(0, y1 - static_cast<int>(std::floor(rect.y)));
            // The scissor counts from the bottom of the window: with a height of 600, a rectangle
            // whose lower edge is at y 150 starts at 450.
            glScissor(x0, height - y1, w, h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    };
    for (const UiDraw& d : list.ui) {
        const GLuint tex =
            d.kind == UiDraw::Kind::Text ? FontTexture(*owner) : TextureOr(d.texture, whiteTex);
        if (d.kind == UiDraw::Kind::Text && tex == 0) continue;
        // Waiting vertices must go out under the texture and clip they were made for. The
        // rectangles are compared only while clipping is on, as they have no effect otherwise.
        if (tex != current || d.clip != clip || (d.clip && !(d.clipRect == clipRect))) {
            FlushUnlit(current);
            current = tex;
            // Checked again so that a mere change of texture does not touch the scissor.
            if (d.clip != clip || (d.clip && !(d.clipRect == clipRect))) {
                clip = d.clip;
                clipRect = d.clipRect;
                applyClip(clip, clipRect);
            }
        }
        if (d.kind == UiDraw::Kind::Triangles) {
            for (uint32_t k = 0; k < d.indexCount; ++k) {
                // The indices refer to the whole uiVertices list, not to a start of this entry's
                // own.
                const UiVertex& v = list.uiVertices[list.uiIndices[d.firstIndex + k]];
                verts.push_back({v.position.x, v.position.y, 0.0f, v.uv.x, v.uv.y, Byte(v.color.r),
                                 Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)});
            }
        } else if (d.kind == UiDraw::Kind::Rect) {
            const ScreenRect& r = d.rect;
            // Pixel space has y down: the quad's "bottom" corners are at y + height.
            Quad({r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0},
                 {r.x, r.y, 0}, d.uv, d.color);
        } else {
            // The text starts at the top-left corner of the rectangle. The rectangle's width and
            // height neither wrap nor cut it; only the clip does.
            font.Layout(d.text, d.fontSize, TextAlign::Left, glyphs);
            for (const Font::PlacedGlyph& g : glyphs) {
                const float x0 = d.rect.x + g.x0, x1 = d.rect.x + g.x1;
                const float y0 = d.rect.y + g.y0, y1 = d.rect.y + g.y1;
                Quad({x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}, g.uv, d.color);
                ++stats.textGlyphs;
            }
        }
        // Counts list entries, so a text or a set of triangles adds one here.
        ++stats.uiQuads;
    }
    // Must come before the scissor is switched off, or the last clipped entries would be drawn in
    // full.
    FlushUnlit(current);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

RenderStats GlRenderer::Render(const DrawList& list) {
    Impl& d = *m_Impl;
    // ReadPixels then reads the back buffer, where this frame is being drawn.
    m_Presented = false;
    d.owner = this;
    d.stats = {};
    d.pendingTriangles = 0;
    d.viewProj = ViewProjection(list.camera, m_Width, m_Height);
    // Normalised so that the camera axes have unit length; billboards and line widths are scaled
    // by them directly.
    const Quat camRot = list.camera.rotation.Normalized();
    d.cameraPos = list.camera.position;
    d.cameraRight = camRot * Vec3{1, 0, 0};
    d.cameraUp = camRot * Vec3{0, 1, 0};
    d.cameraForward = camRot * Vec3{0, 0, 1};

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_Width, m_Height);
    // Clearing obeys both the scissor and the depth mask, so leftover state from elsewhere could
    // keep old depth values in place.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(list.environment.skyHorizon.r, list.environment.skyHorizon.g, list.environment.skyHorizon.b,
                 1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel the meshes leave
    glDisable(GL_BLEND);

    // Lit meshes.
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal is needed for the sky, whose depth equals the cleared value of 1. It also lets
    // a later face win over an earlier one at the same depth.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The lights nearest the camera win when there are more than the shader takes.
    std::vector<PointLight> lights(list.pointLights.begin(), list.pointLights.end());
    if (lights.size() > kMaxPointLights) {
        std::partial_sort(lights.begin(), lights.begin() + kMaxPointLights, lights.end(),
                          [&](const PointLight& a, const PointLight& b) {
                              return (a.position - d.cameraPos).SqrLength() <
                                     (b.position - d.cameraPos).SqrLength();
                          });
        lights.resize(kMaxPointLights);
    }
    // Starts with the largest variant, and the loop then takes the first that fits: three lights
    // use the variant for four.
    d.mesh = &d.meshVariants[3];
    for (auto& variant : d.meshVariants) {
        if (variant.pointLights >= static_cast<int>(lights.size())) {
            d.mesh = &variant;
            break;
        }
    }
    const Impl::MeshProgram& mp = *d.mesh;
    glUseProgram(mp.id);
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, d.viewProj.m);
    glUniform1i(mp.tex, 0);
    glUniform3f(mp.cameraPos, d.cameraPos.x, d.cameraPos.y, d.cameraPos.z);
    glUniform3f(mp.cameraForward, d.cameraForward.x, d.cameraForward.y, d.cameraForward.z);
    // The direction is the way the light travels; the shader negates it to get the direction
    // towards the sun.
    const Vec3 sunDir = list.sun.direction.Normalized();
    glUniform3f(mp.sunDir, sunDir.x, sunDir.y, sunDir.z);
    const float si = list.sun.intensity;
    glUniform3f(mp.sunColor, list.sun.color.r * si, list.sun.color.g * si, list.sun.color.b * si);
    const Environment& e = list.environment;
    glUniform3f(mp.ambientSky, e.ambientSky.r, e.ambientSky.g, e.ambientSky.b);
    glUniform3f(mp.ambientGround, e.ambientGround.r, e.ambientGround.g, e.ambientGround.b);
    glUniform3f(mp.fogColor, e.fogColor.r, e.fogColor.g, e.fogColor.b);
    glUniform2f(mp.fogRange, e.fogStart, e.fogEnd);
    if (mp.pointLights > 0) {
        // Unused slots get no colour and a tiny range.
        float pos[kMaxPointLights * 3] = {}, col[kMaxPointLights * 3] = {}, range[kMaxPointLights];
        // The shader divides by the range, so it must not be zero, not even in slots without a
        // light.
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
        // Uploads as many entries as the variant has, not as many as there are lights, so slots
        // left from an earlier frame are overwritten.
        glUniform3fv(mp.pointPos, mp.pointLights, pos);
        glUniform3fv(mp.pointColor, mp.pointLights, col);
        glUniform1fv(mp.pointRange, mp.pointLights, range);
    }
    d.DrawMeshes(list, false);

    // The sky after the opaque meshes, at the far plane: only pixels they left uncovered shade it.
    glDisable(GL_CULL_FACE);
    // The sky is tested against depth but does not store any.
    glDepthMask(GL_FALSE);
    glUseProgram(d.sky.id);
    glUniform3f(d.sky.top, list.environment.skyTop.r, list.environment.skyTop.g, list.environment.skyTop.b);
    glUniform3f(d.sky.horizon, list.environment.skyHorizon.r, list.environment.skyHorizon.g,
                list.environment.skyHorizon.b);
    glBindVertexArray(d.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++d.stats.drawCalls;
    // On again for the sprites, which write depth.
    glDepthMask(GL_TRUE);

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d.DrawSprites(list);

    // Transparent meshes are still hidden by nearer things but store no depth, so they do not
    // block each other or the lines, texts and particles that follow.
    glDepthMask(GL_FALSE);
    // The sprites switched programs. The uniforms set above are still in place, since GL keeps
    // them with each program.
    glUseProgram(d.mesh->id);
    glEnable(GL_CULL_FACE);
    d.DrawMeshes(list, true);
    glDisable(GL_CULL_FACE);

    // One setup serves lines, texts and particles: no alpha cut, since depth is not written now,
    // and full fog.
    d.UseUnlit(d.viewProj, 0.0f, 1.0f, list);
    d.DrawLines(list);
    // The lines must be flushed before the texts are added, as both share the waiting list but not
    // the texture.
    d.FlushUnlit(d.whiteTex);
    const GLuint fontTex = d.FontTexture(*this);
    // Without a font no text quads are collected, so none are left over for the first particle
    // batch.
    if (fontTex) {
        d.DrawTexts(list);
        d.FlushUnlit(fontTex);
    }
    d.DrawParticles(list);
    glDepthMask(GL_TRUE);

    d.DrawUi(list, m_Width, m_Height);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return d.stats;
}

// Copies the current frame at the viewport size into an image with the top row first. It waits for
// the drawing to be done, so it is slow to call every frame.
Image GlRenderer::ReadPixels() {
    Image image(m_Width, m_Height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Empties the queue of older errors, so that the check below sees only what glReadBuffer did.
    while (glGetError() != GL_NO_ERROR) {
    }
    // After a swap the contents of the back buffer are undefined, so a presented frame is read
    // from the front. Where the context has no such buffer, the error leads back to the back
    // buffer.
    glReadBuffer(m_Presented ? GL_FRONT : GL_BACK);
    if (glGetError() != GL_NO_ERROR) glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    // GL delivers the bottom row first.
    image.FlipVertically();
    // The frame is opaque whatever blending left in the alpha channel.
    uint8_t* p = image.Data();
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < static_cast<size_t>(m_Width) * m_Height * 4; i += 4) p[i] = 255;
    return image;
}

}  // namespace velmar
