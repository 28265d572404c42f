#pragma once
// OpenGL 3.3 core renderer. Needs a current context (the window makes one); all draws are batched:
// meshes instanced per (mesh, textures), sprites, text, lines and particles in streamed vertex buffers.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/renderer.hpp"

namespace velmar {

class GlRenderer final : public Renderer {
public:
    // Null, with an error line saying why, when the current context is not GL 3.3 core capable.
    static std::unique_ptr<GlRenderer> Create();
    ~GlRenderer() override;

    std::string Name() const override { return "opengl"; }
    TextureId CreateTexture(const Image& image, TextureFilter filter) override;
    void UpdateTexture(TextureId id, const Image& image) override;
    void DestroyTexture(TextureId id) override;
    MeshId CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshId id) override;
    void SetViewport(int width, int height) override;
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    RenderStats Render(const DrawList& list) override;
    // Reads the frame drawn last, also after the window presented it (then from the front buffer).
    Image ReadPixels() override;
    // The window swapped buffers: the last frame is now in the front buffer.
    void MarkPresented() { m_Presented = true; }

    // Waits until the GPU has finished the frame (benchmarks time whole frames this way).
    void Finish();
    // The GL_RENDERER string, e.g. "llvmpipe (...)".
    std::string DeviceName() const;
    // Draw only the parts of boxes' side faces that their neighbours leave visible (on by default; the picture
    // is the same either way, tests compare the two).
    void SetSideFaceTrim(bool on);

    struct Impl;

private:
    GlRenderer();
    std::unique_ptr<Impl> m_Impl;
    int m_Width = 1;
    int m_Height = 1;
    bool m_Presented = false;
};

}  // namespace velmar
