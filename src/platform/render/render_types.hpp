#pragma once
// What a frame is made of: camera, lights, environment and the things to draw. Plain data, so the
// scene pass, the UI and tests fill it without a GL context.
#include <cstdint>
#include <string>

#include "platform/math.hpp"

namespace velmar {

using TextureId = uint32_t;
inline constexpr TextureId kNoTexture = 0;  // untextured: plain white

using MeshId = uint32_t;
// Built-in unit shapes, centred on the origin, extent [-0.5, 0.5] on each axis.
inline constexpr MeshId kBoxMesh = 1;
// A ramp: bottom face, vertical face at +x, slope rising from -x to +x, extruded along z.
inline constexpr MeshId kWedgeMesh = 2;
inline constexpr MeshId kSphereMesh = 3;  // diameter 1
// Diameter 1; its hemispheres move apart by MeshDraw::capsuleStretch (in units of the radius).
inline constexpr MeshId kCapsuleMesh = 4;
// A bed of spikes: a low plate with two rows of four-sided points across x and four deep along z, the tips at
// the top of the cube.
inline constexpr MeshId kSpikesMesh = 5;
// A saw blade in the x-y plane: a toothed disc of diameter 1, a tenth of the cube thick along z.
inline constexpr MeshId kBladeMesh = 6;
inline constexpr MeshId kFirstCustomMesh = 16;

struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    constexpr bool operator==(const UvRect&) const = default;
};

struct CameraView {
    Vec3 position{0.0f, 0.0f, -10.0f};
    // Looks along its local +z, with +x to the right and +y up.
    Quat rotation = Quat::Identity();
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    // Distance along the view to the plane the picture is about (the hero's play plane); 0: none. Meshes
    // far in front of or behind that plane fade into the environment's scenery colour.
    float focusDistance = 0.0f;
};

struct DirectionalLight {
    Vec3 direction{0.35f, -0.8f, 0.45f};  // the way the light travels
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
};

struct PointLight {
    Vec3 position;
    Color color{1.0f, 0.8f, 0.5f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
};

struct Environment {
    Color skyTop{0.38f, 0.62f, 0.92f, 1.0f};
    Color skyHorizon{0.80f, 0.90f, 0.98f, 1.0f};
    Color ambientSky{0.55f, 0.60f, 0.70f, 1.0f};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1.0f};
    Color fogColor{0.80f, 0.88f, 0.96f, 1.0f};
    float fogStart = 40.0f;  // world units from the camera
    float fogEnd = 160.0f;
    // Level geometry beyond the camera's focus plane (the far arms of a crossroads) fades towards this colour,
    // from sceneryFadeStart to sceneryFadeEnd units behind the plane, by at most sceneryAmount.
    Color sceneryColor{0.58f, 0.68f, 0.66f, 1.0f};
    float sceneryFadeStart = 6.0f;
    float sceneryFadeEnd = 26.0f;
    float sceneryAmount = 0.8f;
};

struct Material {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextureId texture = kNoTexture;     // side faces, mapped in world space
    TextureId topTexture = kNoTexture;  // faces pointing up; none: `texture`
    float tiling = 0.5f;                // texture repeats per world unit
    float emission = 0.0f;              // 0 lit, 1 shows `color` at full brightness
    bool edgeLines = true;              // darkened box edges, so stacked blocks stay readable
    float lip = 0.0f;                   // world units of the top texture shown down vertical faces
};

struct MeshDraw {
    MeshId mesh = kBoxMesh;
    Mat4 transform;
    Material material;
    float capsuleStretch = 0.0f;
};

struct SpriteDraw {
    Mat4 transform;  // the quad lies in the local x-y plane
    Vec2 size{1.0f, 1.0f};
    Vec2 pivot{0.5f, 0.0f};  // 0..1 within the quad; (0.5, 0) is the bottom centre
    TextureId texture = kNoTexture;
    UvRect uv;
    Color tint;
    bool flipX = false;
    bool billboard = false;  // face the camera instead of the transform's x-y plane
    int sortOrder = 0;       // higher draws later
};

enum class BlendMode : uint8_t { Alpha, Additive };

struct ParticleDraw {
    Vec3 position;
    float size = 0.2f;
    float rotation = 0.0f;  // degrees about the view axis
    Color color;
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct TextDraw {
    std::string text;
    Mat4 transform;     // the text's baseline starts at the local origin, in the local x-y plane
    float size = 0.5f;  // line height in world units
    Color color;
    TextAlign align = TextAlign::Center;
    bool billboard = false;
};

struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    constexpr bool operator==(const ScreenRect&) const = default;
};

struct UiVertex {
    Vec2 position;  // window pixels, origin at the top-left
    Vec2 uv;
    Color color;
};

// Screen space: pixels, origin at the top-left of the window.
struct UiDraw {
    enum class Kind : uint8_t { Rect, Text, Triangles };
    Kind kind = Kind::Rect;
    ScreenRect rect;  // Rect: the quad; Text: x, y is the top-left of the first line
    Color color;
    TextureId texture = kNoTexture;
    UvRect uv;
    std::string text;
    float fontSize = 24.0f;   // pixels per line
    uint32_t firstIndex = 0;  // Triangles: a range of DrawList::uiIndices into uiVertices
    uint32_t indexCount = 0;
    bool clip = false;
    ScreenRect clipRect;
};

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int sideFacePieces = 0;  // visible pieces of trimmed box side faces
    int sprites = 0;
    int particles = 0;
    int lineSegments = 0;
    int textGlyphs = 0;
    int uiQuads = 0;
};

}  // namespace velmar
