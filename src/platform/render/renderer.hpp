#pragma once
// The renderer: textures and meshes live in it; each frame it draws one DrawList in batches.
#include <memory>
#include <string>

#include "platform/render/draw_list.hpp"
#include "platform/render/image.hpp"
#include "platform/render/mesh_data.hpp"

namespace velmar {

enum class TextureFilter : uint8_t { Linear, Nearest };

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual std::string Name() const = 0;
    // Resources: ids stay valid until destroyed; 0 / invalid ids draw as untextured or nothing.
    virtual TextureId CreateTexture(const Image& image, TextureFilter filter = TextureFilter::Linear) = 0;
    virtual void UpdateTexture(TextureId id, const Image& image) = 0;
    virtual void DestroyTexture(TextureId id) = 0;
    virtual MeshId CreateMesh(const MeshData& mesh) = 0;
    virtual void DestroyMesh(MeshId id) = 0;

    // The size of what Render() draws into, in pixels (the window's drawable size).
    virtual void SetViewport(int width, int height) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual RenderStats Render(const DrawList& list) = 0;
    // The last rendered frame as shown on screen (top row first); empty when there is none.
    virtual Image ReadPixels() = 0;
    bool Screenshot(const std::string& pngPath);
};

// Draws nothing; counts what it was given so headless runs and tests can see what would be drawn.
class NullRenderer final : public Renderer {
public:
    std::string Name() const override { return "null"; }
    TextureId CreateTexture(const Image& image, TextureFilter filter) override;
    void UpdateTexture(TextureId, const Image&) override {}
    void DestroyTexture(TextureId) override {}
    MeshId CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshId) override {}
    void SetViewport(int width, int height) override;
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    RenderStats Render(const DrawList& list) override;
    Image ReadPixels() override { return {}; }

    int FramesRendered() const { return m_Frames; }
    const RenderStats& LastStats() const { return m_Last; }

private:
    int m_Width = 1280;
    int m_Height = 720;
    int m_Frames = 0;
    TextureId m_NextTexture = 1;
    MeshId m_NextMesh = kFirstCustomMesh;
    RenderStats m_Last;
};

}  // namespace velmar
