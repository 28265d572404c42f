/*
 * Supplies the GLSL text the renderer draws with and turns a vertex and fragment pair into a
 * linked program. The mesh pair has no version line and tests SCENERY and POINT_LIGHTS, so it is
 * complete only once a prefix supplies all three; the other pairs begin with their own version
 * line. LinkProgram gives one prefix to both stages, sends each through CompileShader, and returns
 * a program name or 0. Nothing is cached here, and the calls need a current GL context.
 */
#include "platform/render/gl_shaders.hpp"

#include "platform/log.hpp"

namespace velmar::gl {

// Lit meshes. The software rasteriser's cost is per pixel, so everything that is constant over a face or
// varies smoothly (sun and ambient light, texture axis, fog) is worked out per vertex; the pixel shader
// makes one texture fetch from a two-layer array (side, top) and adds the per-pixel touches: the grass lip,
// box edges and point lights. POINT_LIGHTS is a constant per program variant: a loop over a uniform count
// costs as much as the rest of the shader even with no lights.
const char* const kMeshVertex = R"(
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
#if SCENERY
uniform vec4 uFocus;  // a point of the focus plane, and 1 when there is one
#endif
#if POINT_LIGHTS > 0
out vec3 vWorldPos;
out vec3 vNormal;
#endif
out vec2 vUv;
out vec2 vEdge;    // in-face local position times scale, for the distance to box edges
out float vBelow;  // side faces: world units below the top, minus the lip
out vec3 vLight;
out float vFog;
#if SCENERY
out float vPlaneDist;  // along the view, beyond the focus plane
#endif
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
#if SCENERY
    vPlaneDist = uFocus.w * dot(wp.xyz - uFocus.xyz, uCameraForward);
#endif
    vColor = iColor;
    vEdgeLines = iParams.w;
    gl_Position = uViewProj * wp;
}
)";

// The inputs sit under the same conditions as the vertex outputs, so both stages need the same
// prefix. With no point lights vLight arrives tinted and shouldered; otherwise both happen here,
// after the lights are summed. The shoulder maps a light of 1.4 to 0.9 + 0.5 * 0.25 / 0.75, about
// 1.07, and stays below 1.15. The tuft term runs from 0 to 0.75, so the grass hem hangs at most
// 0.225 units lower, and the shadow beneath it climbs from 0.55 to 1 over 0.25 units. Edge
// darkening fades out about 0.09 units from an edge.
const char* const kMeshFragment = R"(
#if POINT_LIGHTS > 0
in vec3 vWorldPos;
in vec3 vNormal;
#endif
in vec2 vUv;
in vec2 vEdge;
in float vBelow;
in vec3 vLight;
in float vFog;
#if SCENERY
in float vPlaneDist;
#endif
flat in float vLayer;
flat in vec2 vHalfSize;
flat in vec4 vColor;
flat in float vEdgeLines;
flat in float vLip;
uniform sampler2DArray uTex;
uniform vec3 uFogColor;
#if SCENERY
uniform vec3 uSceneryColor;
uniform vec3 uScenery;  // fade start, fade end, amount
#endif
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
    vec3 color = mix(tex.rgb * light * shade, uFogColor, clamp(vFog, 0.0, 1.0));
#if SCENERY
    // Only what lies beyond the play plane recedes: geometry swinging in front of it during a turn stays solid.
    float away = clamp((vPlaneDist - uScenery.x) / max(uScenery.y - uScenery.x, 1e-3), 0.0, 1.0);
    color = mix(color, uSceneryColor, away * uScenery.z);
#endif
    fragColor = vec4(color, vColor.a * tex.a);
}
)";

// Positions come ready placed, with no model matrix: world units under a camera matrix, or pixels
// under a pixel projection. vWorldPos is the raw position, so with pixel input the fog distance
// means nothing and uFogAmount has to be 0. The version line must stay first, so this pair is
// linked with an empty prefix.
const char* const kUnlitVertex = R"(#version 330 core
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

// The cut compares with a strict less-than, so a uAlphaCut of 0 discards nothing. A discarded
// fragment writes neither colour nor depth, which keeps the clear corners of a picture from hiding
// what is drawn later. Fog uses the straight distance to the camera, not the depth along the view
// as the meshes do: with a range of 10 to 30, a point 20 away is half fogged. The lower bound of
// 1e-3 avoids a division by zero when both ends are equal. Alpha is left unfogged, so fading edges
// keep their shape.
const char* const kUnlitFragment = R"(#version 330 core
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

// The world's backdrop bands: positions in normalised screen coordinates, drawn at the far plane (behind all
// the level drew), a texture times the vertex colour, blended over the sky.
const char* const kBackdropVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.xy, 1.0, 1.0);
}
)";

// Vertex alpha multiplies the texture's alpha, so a band can be faded through its tint. The vertex
// stage puts z and w at 1, which is depth 1.0; over a buffer cleared to 1 the depth test must
// accept equal values for these fragments to show.
const char* const kBackdropFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    // No discard: fragments behind the level fail the depth test before they are shaded.
    fragColor = texture(uTex, vUv) * vColor;
}
)";

// Needs no vertex buffer: the vertex index alone gives the corners (-1, -1), (3, -1) and (-1, 3),
// a triangle that covers the whole screen with no diagonal seam. vHeight is 2 at the top corner,
// but that corner lies off screen; within the visible part it runs from 0 at the bottom edge to 1
// at the top.
const char* const kSkyVertex = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The smoothstep flattens the gradient at both ends: a quarter of the way up the blend is about
// 0.16 instead of 0.25, so the horizon colour holds for longer.
const char* const kSkyFragment = R"(#version 330 core
in float vHeight;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uHorizon, uTop, smoothstep(0.0, 1.0, vHeight)), 1.0);
}
)";

namespace {

// Returns a shader object that the caller must delete, or 0 once the error is logged and the
// object is gone. The prefix and the source are passed as two strings that GL joins with nothing
// between them, so a prefix has to end with its own line break.
GLuint CompileShader(GLenum type, const char* source, const char* name, const std::string& prefix) {
    const GLuint s = glCreateShader(type);
    const char* parts[] = {prefix.c_str(), source};
    // Null lengths tell GL that both strings end at their terminating zero.
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // GL cuts a longer log to fit and still terminates it, so it can be appended as a plain
        // string.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        Log::Error(std::string("GL shader '") + name + "' does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// The caller owns the returned program. On failure no GL object is left behind, whichever step
// failed.
GLuint LinkProgram(const char* vs, const char* fs, const char* name, const std::string& prefix) {
    const GLuint v = CompileShader(GL_VERTEX_SHADER, vs, name, prefix);
    // The second stage is compiled even if the first failed, so one run reports the errors of
    // both.
    const GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, name, prefix);
    if (!v || !f) {
        // One stage may have compiled while the other did not; that one has to be freed here.
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it. It lives on until the program is deleted, so from
    // here the program is the only object to look after, in the failing branch below as well.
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

}  // namespace velmar::gl
