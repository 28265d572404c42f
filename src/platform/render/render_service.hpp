#pragma once
// The render pass: once per frame, after the frame's updates, it walks the active scene's renderers,
// cameras and lights into a DrawList (themed by the scene's world), lets overlays (the UI) add to it, and
// hands it to the renderer.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/renderer.hpp"

namespace velmar {

class ArtLibrary;

class RenderService final : public EngineService {
public:
    // The renderer is not owned (the window owns it) and must outlive the service; the art is the engine's.
    RenderService(Renderer& renderer, ArtLibrary& art);

    void OnFrameEnd(Engine& engine) override;
    // Builds the scene's draw list without rendering it (what OnFrameEnd draws).
    void Collect(Scene& scene, DrawList& out);

    using Overlay = std::function<void(DrawList& list, int width, int height)>;
    int AddOverlay(Overlay overlay);
    void RemoveOverlay(int id);

    // Level textures and sprite-sheet atlases ("sheet:Hero") by name, uploaded on first use; 0 if unknown.
    TextureId GetTexture(std::string_view name);
    // The world whose theme the scene uses: its RenderSettings, else "levelNN" in its name, else 1.
    static int WorldOf(Scene& scene);

    Renderer& GetRenderer() { return m_Renderer; }
    // Width over height of the picture drawn.
    float GetAspect() const;

    // Solid colliders of objects with no renderer of their own are drawn with the world's ground look
    // (movers' with its platform look), so level geometry shows without hand-made meshes. Off: only
    // MeshRenderers draw.
    bool drawColliders = true;
    const DrawList& LastDrawList() const { return m_List; }
    const RenderStats& LastStats() const { return m_Stats; }

private:
    Material MaterialFor(const class MeshRenderer& m, const WorldTheme& theme);
    void AddColliderVisual(const class Collider& c, const WorldTheme& theme, DrawList& list);
    // The world's backdrop layers, placed for the list's camera.
    void AddBackdrop(const WorldTheme& theme, DrawList& list);
    Material SurfaceMaterial(const SurfaceStyle& style);
    const WorldTheme& Theme(int world);

    Renderer& m_Renderer;
    ArtLibrary& m_Art;
    DrawList m_List;
    RenderStats m_Stats;
    std::map<std::string, TextureId, std::less<>> m_Textures;
    std::map<int, WorldTheme> m_Themes;
    std::unordered_map<uint64_t, MeshId> m_CustomMeshes;  // per MeshRenderer handle
    std::vector<std::pair<int, Overlay>> m_Overlays;
    std::vector<ParticleDraw> m_ParticleScratch;
    std::vector<Vec3> m_PointScratch;
    int m_NextOverlay = 1;
    std::string m_WarnedNoCamera;
};

// Width over height of the picture the engine draws: its render pass's, else the default window's 16:9
// (headless runs without a picture).
float FindViewAspect(Engine& engine);

}  // namespace velmar
