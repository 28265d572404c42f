/*
 * Screenshot relies on a backend's ReadPixels and fails with a log line when that image is empty.
 * The null renderer, whose ReadPixels gives an empty image, hands out rising ids and turns each
 * DrawList into counts.
 */
#include "platform/render/renderer.hpp"

#include <algorithm>

#include "platform/log.hpp"

namespace velmar {

bool Renderer::Screenshot(const std::string& pngPath) {
    const Image image = ReadPixels();
    if (image.Empty()) {
        Log::Error("Cannot take screenshot '" + pngPath + "': the " + Name() +
                   " renderer has no frame to read");
        return false;
    }
    return image.WritePng(pngPath);
}

TextureId NullRenderer::CreateTexture(const Image&, TextureFilter) { return m_NextTexture++; }

MeshId NullRenderer::CreateMesh(const MeshData&) { return m_NextMesh++; }

void NullRenderer::SetViewport(int width, int height) {
    // Keeps both sizes at 1 or more, so a viewport of 0 by 0 is stored as 1 by 1.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

RenderStats NullRenderer::Render(const DrawList& list) {
    RenderStats s;
    s.meshInstances = static_cast<int>(list.meshes.size());
    s.sprites = static_cast<int>(list.sprites.size());
    s.particles = static_cast<int>(list.particles.size());
    // A line of 4 points adds 3 segments.
    for (const LineDraw& l : list.lines) s.lineSegments += static_cast<int>(l.pointCount) - 1;
    s.uiQuads = static_cast<int>(list.ui.size());
    ++m_Frames;
    m_Last = s;
    return s;
}

}  // namespace velmar
