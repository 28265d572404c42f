/*
 * Sets up the OpenGL renderer, owns its GPU resources and runs the passes of a frame in their
 * fixed order. Create builds the programs, buffers, built-in meshes and helper textures, and the
 * destructor frees them, so both need the GL context current. Textures and meshes are handed out
 * as ids that index maps in Impl, and array textures combining two of those images are built on
 * demand and dropped when either one changes. SetViewport stores the size that the next Render
 * applies, and ReadPixels then picks the front or back buffer according to whether the frame has
 * been presented.
 */
#include "platform/render/gl_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/gl_renderer_impl.hpp"
#include "platform/render/gl_shaders.hpp"

namespace velmar {

GlRenderer::GlRenderer() : m_Impl(std::make_unique<Impl>()) {}

std::unique_ptr<GlRenderer> GlRenderer::Create() {
    // epoxy_gl_version gives ten times the major version plus the minor, so 33 means 3.3, and the
    // division and remainder below turn 32 into "3.2".
    if (epoxy_gl_version() < 33) {
        Log::Error("OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) +
                   "." + std::to_string(epoxy_gl_version() % 10));
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it; the pointer takes
    // ownership at once and each early return below destroys the half-built renderer.
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& d = *r->m_Impl;
    d.unlit.id = gl::LinkProgram(gl::kUnlitVertex, gl::kUnlitFragment, "unlit");
    d.sky.id = gl::LinkProgram(gl::kSkyVertex, gl::kSkyFragment, "sky");
    d.backdrop.id = gl::LinkProgram(gl::kBackdropVertex, gl::kBackdropFragment, "backdrop");
    // Returning here is fine for the destructor: handles not yet created are still 0, and the
    // glDelete calls ignore 0.
    if (!d.unlit.id || !d.sky.id || !d.backdrop.id) return nullptr;
    d.sky.top = glGetUniformLocation(d.sky.id, "uTop");
    d.sky.horizon = glGetUniformLocation(d.sky.id, "uHorizon");
    d.backdrop.tex = glGetUniformLocation(d.backdrop.id, "uTex");
    // Values 0 to 3 build the plain variants and 4 to 7 the scenery ones, both going through the
    // same light counts. For example v = 6 fills sceneryVariants[2] with kLightVariants[2], which
    // is 4 lights.
    for (int v = 0; v < 8; ++v) {
        const bool scenery = v >= 4;
        Impl::MeshProgram& m = scenery ? d.sceneryVariants[v - 4] : d.meshVariants[v];
        m.pointLights = Impl::kLightVariants[v % 4];
        // The light count and the scenery switch are fixed at compile time through this header
        // text. The version line leads it because GLSL allows only comments and white space before
        // it.
        m.id = gl::LinkProgram(gl::kMeshVertex, gl::kMeshFragment, "mesh",
                               "#version 330 core\n#define POINT_LIGHTS " + std::to_string(m.pointLights) +
                                   "\n#define SCENERY " + (scenery ? "1" : "0") + "\n");
        if (!m.id) return nullptr;
        const GLuint mp = m.id;
        // A uniform that a variant compiles out gets location -1, which glUniform calls silently
        // ignore, so all variants can share one set of lookups.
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
        m.focus = glGetUniformLocation(mp, "uFocus");
        m.sceneryColor = glGetUniformLocation(mp, "uSceneryColor");
        m.scenery = glGetUniformLocation(mp, "uScenery");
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

    // The instance buffer has to exist before the first UploadMesh below, which binds it.
    glGenBuffers(1, &d.instanceVbo);
    glGenBuffers(1, &d.pieceVbo);
    // This vertex array gets no attributes; the core profile still demands that one is bound for
    // any draw.
    glGenVertexArrays(1, &d.skyVao);

    glGenVertexArrays(1, &d.unlitVao);
    glGenBuffers(1, &d.unlitVbo);
    glBindVertexArray(d.unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.unlitVbo);
    glEnableVertexAttribArray(0);
    // The offsets follow UnlitVertex: position takes bytes 0 to 11, texture coordinates 12 to 19
    // and the colour 20 to 23. The colour is normalised, so a byte of 255 reaches the shader as
    // 1.0. Changing the struct means changing these numbers too.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gl::UnlitVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(gl::UnlitVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(gl::UnlitVertex),
                          reinterpret_cast<void*>(20));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &d.whiteTex);
    glBindTexture(GL_TEXTURE_2D, d.whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and with only level 0 present the texture
    // would be incomplete, so a filter without mipmaps is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    for (MeshId id : {kBoxMesh, kWedgeMesh, kSphereMesh, kCapsuleMesh, kSpikesMesh, kBladeMesh})
        d.UploadMesh(id, MakeBuiltinMesh(id));
    // The unit quad goes through UploadMesh to get the same vertex layout as other meshes, then
    // its handles move to sideQuad. Erasing the map entry deletes no GL objects, which is why the
    // destructor frees sideQuad separately.
    MeshData quad;
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 1, 0}})
        quad.vertices.push_back({p, {0, 0, 1}, 0.0f});
    quad.indices = {0, 1, 2, 0, 2, 3};
    d.UploadMesh(gl::kSideQuadMesh, quad);
    d.sideQuad = d.meshes[gl::kSideQuadMesh];
    d.meshes.erase(gl::kSideQuadMesh);

    // A soft round dot for untextured particles.
    Image dot(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Pixel centres map to the range -1 to 1: x = 0 gives -0.984 and x = 63 gives 0.984,
            // so the dot is centred between pixels 31 and 32.
            const float dx = (x + 0.5f) / 32.0f - 1.0f, dy = (y + 0.5f) / 32.0f - 1.0f;
            // Falls from 1 at the centre to 0 at radius 1; the corners lie beyond that and are
            // clamped to 0.
            const float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            // Smoothstep flattens the fall-off at both ends: a = 0.5 stays 0.5, while a = 0.25
            // drops to about 0.156, an alpha byte of 40.
            dot.Set(x, y, {255, 255, 255, gl::Byte(a * a * (3.0f - 2.0f * a))});
        }
    }
    // Being created like any other texture, the dot takes id 1 and is freed with the rest of the
    // texture map.
    d.dotTexture = r->CreateTexture(dot, TextureFilter::Linear);

    // An error here is only logged; the renderer is still returned.
    if (glGetError() != GL_NO_ERROR) Log::Error("GL reported an error while setting up the renderer");
    return r;
}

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
    for (auto& m : d.sceneryVariants) glDeleteProgram(m.id);
    glDeleteProgram(d.unlit.id);
    glDeleteProgram(d.sky.id);
    glDeleteProgram(d.backdrop.id);
}

void GlRenderer::Finish() { glFinish(); }

void GlRenderer::SetSideFaceTrim(bool on) { m_Impl->trimSideFaces = on; }

std::string GlRenderer::DeviceName() const {
    // glGetString returns null on failure, and building a std::string from null is undefined,
    // hence the empty fallback.
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

TextureId GlRenderer::CreateTexture(const Image& image, TextureFilter filter) {
    if (image.Empty()) return kNoTexture;
    Impl::GpuTexture t;
    t.filter = filter;
    glGenTextures(1, &t.id);
    const TextureId id = m_Impl->nextTexture++;
    // The entry, with its filter and GL name, must be in the map before UpdateTexture runs, since
    // that looks the id up and reads both.
    m_Impl->textures[id] = t;
    UpdateTexture(id, image);
    return id;
}

// Replaces the whole image, and the size may change. An unknown id or an empty image leaves
// everything as it was.
void GlRenderer::UpdateTexture(TextureId id, const Image& image) {
    auto it = m_Impl->textures.find(id);
    if (it == m_Impl->textures.end() || image.Empty()) return;
    Impl::GpuTexture& t = it->second;
    t.width = image.Width();
    t.height = image.Height();
    // ArrayFor needs the pixels again to build layers, so a CPU copy is kept up to 512 by 512, at
    // most 1 MiB. A larger image clears any earlier copy, and ArrayFor then treats the texture as
    // missing.
    t.pixels = t.width <= 512 && t.height <= 512 ? image : Image();
    // Arrays hold copies of the old pixels, so they are deleted here and rebuilt by the next
    // ArrayFor.
    m_Impl->DropArrays(id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    const bool linear = t.filter == TextureFilter::Linear;
    // Mipmaps are derived from level 0, so this has to follow the upload; nearest textures never
    // sample them.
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
    m_Impl->DropArrays(id);
}

// Returns the cached array for the pair, or builds one with the side image in layer 0 and the top
// image in layer 1. The order of the pair matters: (3, 5) and (5, 3) are separate arrays.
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
    // A missing side borrows the top image, and a missing top then borrows whatever the side ended
    // up with. With neither present both layers are the white pixel.
    if (!a) a = b ? b : &white;
    if (!b) b = a;
    // Layers share one size: the top texture is resampled to the side's when they differ.
    Image topLayer;
    if (b->Width() != a->Width() || b->Height() != a->Height()) {
        topLayer = Image(a->Width(), a->Height());
        // Nearest sampling in integer arithmetic: with a side 64 wide and a top 256 wide, x = 10
        // reads column 40, and x = 63 reads 252, so the index stays inside the source.
        for (int y = 0; y < a->Height(); ++y)
            for (int x = 0; x < a->Width(); ++x)
                topLayer.Set(x, y, b->Get(x * b->Width() / a->Width(), y * b->Height() / a->Height()));
        b = &topLayer;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage for both layers is allocated empty first, then each layer is filled by its own call,
    // with the layer number as the z offset.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, a->Width(), a->Height(), 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, a->Width(), a->Height(), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    a->Data());
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 1, a->Width(), a->Height(), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    b->Data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    arrays[key] = id;
    return id;
}

// Deletes each array that uses the texture in either position. Erasing returns the next iterator,
// so the loop advances by itself only when nothing was removed.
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
    // The index buffer binding is stored in the bound vertex array, so this must happen before the
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Attributes 3 to 10 are the eight vec4s of gl::Instance, 32 floats in all, and advance once
    // per instance. Their pointers are not set here, so the drawing code has to set them before it
    // uses this vertex array.
    for (int i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    meshes[id] = m;
}

// An empty mesh yields 0 and uploads nothing. Other ids count up from kFirstCustomMesh, which
// keeps them apart from the built-in ones.
MeshId GlRenderer::CreateMesh(const MeshData& mesh) {
    if (mesh.vertices.empty() || mesh.indices.empty()) return 0;
    const MeshId id = m_Impl->nextMesh++;
    m_Impl->UploadMesh(id, mesh);
    return id;
}

void GlRenderer::DestroyMesh(MeshId id) {
    // Built-in meshes are shared by all draw lists and are made only once in Create, so they
    // cannot be destroyed through here.
    if (id < kFirstCustomMesh) return;
    auto it = m_Impl->meshes.find(id);
    if (it == m_Impl->meshes.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    m_Impl->meshes.erase(it);
}

void GlRenderer::SetViewport(int width, int height) {
    // At least one pixel each way, so a window shrunk to nothing still gives a valid viewport and
    // a non-empty image in ReadPixels.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

RenderStats GlRenderer::Render(const DrawList& list) {
    Impl& d = *m_Impl;
    // The new frame is drawn to the back buffer, so ReadPixels must look there until MarkPresented
    // is called.
    m_Presented = false;
    // This has to come first, as it resets the statistics and computes the camera values kept in
    // Impl for the passes.
    d.BeginFrame(list, *this, m_Width, m_Height);
    d.OpaqueMeshPass(list);
    d.SkyPass(list);
    d.BackdropPass(list);
    d.SpritePass(list);
    d.TransparentMeshPass(list);
    d.LinePass(list);
    d.TextPass(list);
    d.ParticlePass(list);
    d.UiPass(list, m_Width, m_Height);
    d.EndFrame();
    return d.stats;
}

void GlRenderer::Impl::BeginFrame(const DrawList& list, GlRenderer& renderer, int width, int height) {
    owner = &renderer;
    stats = {};
    pendingTriangles = 0;
    viewProj = ViewProjection(list.camera, width, height);
    // Normalised so that the right, up and forward axes below keep unit length even if the
    // rotation has drifted.
    const Quat camRot = list.camera.rotation.Normalized();
    cameraPos = list.camera.position;
    cameraRight = camRot * Vec3{1, 0, 0};
    cameraUp = camRot * Vec3{0, 1, 0};
    cameraForward = camRot * Vec3{0, 0, 1};

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box and the depth mask, so state left over from earlier drawing
    // would make the clear below partial or void.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(list.environment.skyHorizon.r, list.environment.skyHorizon.g, list.environment.skyHorizon.b,
                 1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel the meshes leave
    glDisable(GL_BLEND);
}

void GlRenderer::Impl::EndFrame() {
    glDisable(GL_BLEND);
    // With no vertex array bound, a later index buffer binding cannot alter a mesh's stored state.
    glBindVertexArray(0);
}

Image GlRenderer::ReadPixels() {
    Image image(m_Width, m_Height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Drains older errors so that the check after glReadBuffer reports on that call alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // After a swap the back buffer's contents are undefined, so a presented frame is read from the
    // front. A context without a front buffer raises an error, and the back buffer is used
    // instead.
    glReadBuffer(m_Presented ? GL_FRONT : GL_BACK);
    if (glGetError() != GL_NO_ERROR) glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    // GL delivers the bottom row first.
    image.FlipVertically();
    // The frame is opaque whatever blending left in the alpha channel.
    uint8_t* p = image.Data();
    // Starts at byte 3 and steps by 4 to touch only alpha; the cast makes the product size_t
    // rather than int.
    for (size_t i = 3; i < static_cast<size_t>(m_Width) * m_Height * 4; i += 4) p[i] = 255;
    return image;
}

}  // namespace velmar
