/*
 * Turns the active scene into a DrawList once per frame and passes it to the Renderer. Collect
 * picks the world's theme, walks the components of the active objects and adds one kind of draw
 * for each type it knows, then settles the camera and adds the backdrop that depends on it.
 * Overlays append to the finished list before it is rendered. Textures, themes and custom meshes
 * are made on first use and kept in maps that later frames share.
 */
#include "platform/render/render_service.hpp"

#include <algorithm>
#include <cctype>
#include <typeinfo>

#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// Puts the generation in the upper 32 bits and the index in the lower: generation 2, index 5 gives
// 0x200000005. Two handles with the same index but different generations therefore get different
// cached meshes.
uint64_t Key(Handle h) { return (static_cast<uint64_t>(h.generation) << 32) | h.Index(); }

// Works per channel, alpha included, so a half transparent factor halves the opacity of the
// result.
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

RenderService::RenderService(Renderer& renderer, ArtLibrary& art) : m_Renderer(renderer), m_Art(art) {}

// Both sides are raised to at least 1, so a target of zero height cannot cause a division by zero.
float RenderService::GetAspect() const {
    return static_cast<float>(std::max(m_Renderer.Width(), 1)) /
           static_cast<float>(std::max(m_Renderer.Height(), 1));
}

// Falls back to 16:9 when the engine has no RenderService, so callers get a usable ratio without a
// renderer.
float FindViewAspect(Engine& engine) {
    const RenderService* render = engine.GetService<RenderService>();
    return render ? render->GetAspect() : 1280.0f / 720.0f;
}

// Ids count up and are not handed out again, so a stale id cannot remove an overlay added later.
int RenderService::AddOverlay(Overlay overlay) {
    m_Overlays.push_back({m_NextOverlay, std::move(overlay)});
    return m_NextOverlay++;
}

void RenderService::RemoveOverlay(int id) {
    std::erase_if(m_Overlays, [id](const auto& o) { return o.first == id; });
}

// Looks in the cache first, then creates the texture from the art library. The prefix "sheet:"
// selects a sprite sheet's atlas, so "sheet:Boar" asks for the sheet "Boar", and it keeps sheets
// and plain textures of the same name apart in the cache.
TextureId RenderService::GetTexture(std::string_view name) {
    auto it = m_Textures.find(name);
    if (it != m_Textures.end()) return it->second;
    TextureId id = kNoTexture;
    if (name.rfind("sheet:", 0) == 0) {
        if (const SpriteSheet* sheet = m_Art.Sheet(name.substr(6))) {
            id = m_Renderer.CreateTexture(sheet->atlas, TextureFilter::Linear);
        }
    } else if (const Image* image = m_Art.TextureImage(name)) {
        id = m_Renderer.CreateTexture(*image, TextureFilter::Linear);
    }
    if (id == kNoTexture)
        Log::ErrorOnce("texture:" + std::string(name), "Unknown texture \"" + std::string(name) + "\"");
    // Failures are stored as well: an unknown name maps to kNoTexture and is not looked up in the
    // art library again on the next frame.
    m_Textures.emplace(std::string(name), id);
    return id;
}

// The first RenderSettings with a world from 1 to 3 decides, even on an inactive object. Other
// values, such as the default 0, leave the choice to the scene's name.
int RenderService::WorldOf(Scene& scene) {
    for (SceneObject* o : scene.GetObjects()) {
        if (auto* s = o->GetComponent<RenderSettings>(); s && s->m_World >= 1 && s->m_World <= 3)
            return s->m_World;
    }
    const std::string& name = scene.GetName();
    if (name.size() >= 7 && name.rfind("level", 0) == 0 &&
        std::isdigit(static_cast<unsigned char>(name[5])) &&
        std::isdigit(static_cast<unsigned char>(name[6]))) {
        // Eight levels make a world: "level08" gives (8 - 1) / 8 + 1 = 1, "level09" gives 2 and
        // "level24" gives 3. "level00" and numbers above 24 fall through to world 1. Only the two
        // digits after "level" count; the rest of the name is ignored.
        const int level = (name[5] - '0') * 10 + (name[6] - '0');
        if (level >= 1 && level <= 24) return (level - 1) / 8 + 1;
    }
    return 1;
}

const WorldTheme& RenderService::Theme(int world) {
    auto it = m_Themes.find(world);
    if (it == m_Themes.end()) it = m_Themes.emplace(world, ThemeForWorld(world)).first;
    return it->second;
}

// Ground, Wall and Platform take a whole style from the theme, while Accent, Hazard and Water take
// only a tint. The mesh's own texture names and a lip of 0 or more win over the style's, but its
// color multiplies the tint instead of replacing it.
Material RenderService::MaterialFor(const MeshRenderer& m, const WorldTheme& theme) {
    Material mat;
    const SurfaceStyle* style = nullptr;
    Color tint{1, 1, 1, 1};
    switch (m.m_Surface) {
        case SurfaceRole::Ground:
            style = &theme.ground;
            break;
        case SurfaceRole::Wall:
            style = &theme.wall;
            break;
        case SurfaceRole::Platform:
            style = &theme.platform;
            break;
        case SurfaceRole::Accent:
            tint = theme.accent;
            break;
        case SurfaceRole::Hazard:
            tint = theme.hazard;
            break;
        case SurfaceRole::Water:
            tint = theme.water;
            break;
        case SurfaceRole::Custom:
            break;
    }
    std::string texture = m.m_Texture, top = m.m_TopTexture;
    float lip = m.m_Lip;
    if (style) {
        tint = style->tint;
        if (texture.empty()) texture = style->texture;
        if (top.empty()) top = style->topTexture;
        if (lip < 0.0f) lip = style->lip;
    }
    mat.color = Multiply(tint, m.m_Color);
    mat.texture = texture.empty() ? kNoTexture : GetTexture(texture);
    mat.topTexture = top.empty() ? kNoTexture : GetTexture(top);
    mat.tiling = m.m_Tiling;
    // A lip still negative here had no style to take it from, as with Custom and its default of
    // -1, and becomes 0.
    mat.lip = std::max(lip, 0.0f);
    mat.emission = m.m_Emission;
    mat.edgeLines = m.m_EdgeLines;
    return mat;
}

// Builds the look of a surface without a MeshRenderer to override it; fields not set here keep the
// defaults of Material.
Material RenderService::SurfaceMaterial(const SurfaceStyle& style) {
    Material mat;
    mat.color = style.tint;
    mat.texture = style.texture.empty() ? kNoTexture : GetTexture(style.texture);
    mat.topTexture = style.topTexture.empty() ? kNoTexture : GetTexture(style.topTexture);
    mat.lip = style.lip;
    return mat;
}

// Draws a collider's shape as a stand-alone mesh. One attached to a rigidbody gets the platform
// style and the others the ground style, which tells moving bodies from fixed ones.
void RenderService::AddColliderVisual(const Collider& c, const WorldTheme& theme, DrawList& list) {
    const ColliderDesc& desc = c.GetDesc();
    const SceneObject& o = c.GetSceneObject();
    MeshDraw d;
    d.material = SurfaceMaterial(c.GetAttachedRigidbody() ? theme.platform : theme.ground);
    const Mat4 world = o.GetLocalToWorld();
    switch (desc.shape) {
        case ColliderShape::Box:
            d.mesh = kBoxMesh;
            d.transform = world * Mat4::TRS(desc.center, Quat::Identity(), desc.size);
            break;
        case ColliderShape::Sphere:
            d.mesh = kSphereMesh;
            // The scale is the diameter, because the unit sphere mesh is one unit across: a radius
            // of 0.5 gives a scale of 1.
            d.transform =
                world * Mat4::TRS(desc.center, Quat::Identity(), Vec3::One() * (desc.radius * 2.0f));
            break;
        case ColliderShape::Capsule: {
            Vec3 p0, p1;
            float radius = 0.0f;
            c.GetWorldCapsule(p0, p1, radius);
            const Vec3 axis = p1 - p0;
            // Both ends coincide when the capsule is no longer than a ball. There is no direction
            // to turn to then, so up stands in.
            const Quat rot = Quat::FromToRotation(Vec3::Up(), axis.SqrLength() > 0.0f ? axis : Vec3::Up());
            // The length between the ends leaves out the caps, so a radius is added at each side:
            // ends 1 apart with radius 0.5 make a height of 2. The points are already in world
            // space, hence no object transform.
            list.AddCapsule((p0 + p1) * 0.5f, rot, radius, axis.Length() + 2.0f * radius, d.material);
            return;
        }
        case ColliderShape::TriangleMesh: {
            // A reference into the map: the id assigned below is stored for later frames, and 0
            // marks a mesh not made yet.
            MeshId& id = m_CustomMeshes[Key(c.GetHandle())];
            if (id == 0) {
                std::vector<Vec3> soup;
                // Expands the indices into three positions per triangle. An incomplete triple at
                // the end is dropped, and an index outside the points becomes the zero vector
                // instead of reading out of bounds.
                for (size_t i = 0; i + 2 < desc.triangles.size(); i += 3) {
                    for (size_t k = 0; k < 3; ++k) {
                        const int v = desc.triangles[i + k];
                        soup.push_back(v >= 0 && v < static_cast<int>(desc.points.size()) ? desc.points[v]
                                                                                          : Vec3{});
                    }
                }
                id = m_Renderer.CreateMesh(MakeFlatMesh(soup));
            }
            if (id == 0) return;
            d.mesh = id;
            d.transform = world;
            break;
        }
        case ColliderShape::ConvexHull:
            return;  // not drawn: give such objects a MeshRenderer
    }
    list.AddMesh(d);
}

// Refills the list from scratch on each call. Types are compared exactly with typeid, so a class
// derived from, say, MeshRenderer is not drawn by that branch.
void RenderService::Collect(Scene& scene, DrawList& list) {
    list.Clear();
    const WorldTheme& theme = Theme(WorldOf(scene));
    list.environment = theme.environment;
    list.sun = theme.sun;
    const Camera* camera = nullptr;
    bool sunFromScene = false;
    for (SceneObject* o : scene.GetObjects()) {
        if (!o->IsActiveInHierarchy() || o->IsDestroyed()) continue;
        // Disabled renderers count too, so switching off an object's MeshRenderer hides it rather
        // than bringing up its collider shapes.
        bool hasRenderer = false;
        for (const auto& owned : o->GetAllComponents()) {
            const std::type_info& t = typeid(*owned);
            hasRenderer = hasRenderer || t == typeid(MeshRenderer) || t == typeid(SpriteRenderer);
        }
        if (drawColliders && !hasRenderer && !o->CompareTag("Player")) {
            for (const auto& owned : o->GetAllComponents()) {
                const auto* col = dynamic_cast<const Collider*>(owned.get());
                if (col && col->IsEnabled() && !col->IsDestroyed() && !col->IsTrigger())
                    AddColliderVisual(*col, theme, list);
            }
        }
        for (const auto& owned : o->GetAllComponents()) {
            Component* c = owned.get();
            if (!c->IsEnabled() || c->IsDestroyed()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(MeshRenderer)) {
                const auto& m = static_cast<const MeshRenderer&>(*c);
                MeshDraw d;
                d.material = MaterialFor(m, theme);
                const Mat4 world = o->GetLocalToWorld();
                switch (m.m_Shape) {
                    case MeshShape::Box:
                        d.mesh = kBoxMesh;
                        break;
                    case MeshShape::Wedge:
                        d.mesh = kWedgeMesh;
                        break;
                    case MeshShape::Sphere:
                        d.mesh = kSphereMesh;
                        break;
                    case MeshShape::Spikes:
                        d.mesh = kSpikesMesh;
                        break;
                    case MeshShape::Blade:
                        d.mesh = kBladeMesh;
                        break;
                    case MeshShape::Capsule: {
                        const Vec3 s = o->GetLossyScale();
                        // A capsule has one radius, so the wider of the two horizontal scales is
                        // used: radius 0.5 under a scale of (2, 1, 3) becomes 1.5. fabs keeps
                        // mirrored objects from giving negative sizes.
                        const float radius = m.m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
                        list.AddCapsule(o->TransformPoint(m.m_Offset), o->GetRotation(), radius,
                                        m.m_Height * std::fabs(s.y), d.material);
                        // Continues the component loop, not the switch, so the shared box
                        // transform and AddMesh below are skipped.
                        continue;
                    }
                    case MeshShape::Mesh: {
                        // Fewer than three positions make no triangle. For this shape the vertices
                        // alone set the size and place, so m_Size and m_Offset are not applied.
                        if (m.m_Triangles.size() < 3) continue;
                        MeshId& id = m_CustomMeshes[Key(m.GetHandle())];
                        if (id == 0) id = m_Renderer.CreateMesh(MakeFlatMesh(m.m_Triangles));
                        d.mesh = id;
                        d.transform = world;
                        list.AddMesh(d);
                        continue;
                    }
                }
                d.transform = world * Mat4::TRS(m.m_Offset, Quat::Identity(), m.m_Size);
                list.AddMesh(d);
            } else if (type == typeid(SpriteRenderer)) {
                const auto& s = static_cast<const SpriteRenderer&>(*c);
                SpriteDraw d;
                d.transform = o->GetLocalToWorld();
                d.tint = s.m_Color;
                d.flipX = s.m_FlipX;
                d.billboard = s.m_Billboard;
                d.sortOrder = s.m_SortingOrder;
                d.size = {1.0f, 1.0f};
                d.pivot = {0.5f, 0.5f};
                if (!s.m_Sheet.empty()) {
                    const SpriteSheet* sheet = m_Art.Sheet(s.m_Sheet);
                    if (!sheet) {
                        Log::ErrorOnce("sheet:" + s.m_Sheet, "Unknown sprite sheet \"" + s.m_Sheet +
                                                                 "\" on \"" + o->GetName() + "\"");
                        continue;
                    }
                    d.texture = GetTexture("sheet:" + s.m_Sheet);
                    // Clamps the frame to the sheet: with 6 frames, 9 shows frame 5 and -1 shows
                    // frame 0. The inner max keeps the upper bound at 0 for a sheet without
                    // frames, since clamp needs low <= high.
                    d.uv = sheet->FrameUv(std::clamp(s.m_Frame, 0, std::max(sheet->FrameCount() - 1, 0)));
                    d.size = sheet->FrameSize();
                    d.pivot = sheet->pivot;
                } else if (!s.m_Texture.empty()) {
                    d.texture = GetTexture(s.m_Texture);
                }
                // An override needs both components: a size of (2, 0) leaves the sheet's size in
                // place. The pivot works alike, except that 0 is a valid value there and only
                // negatives mean "not set".
                if (s.m_Size.x > 0.0f && s.m_Size.y > 0.0f) d.size = s.m_Size;
                if (s.m_Pivot.x >= 0.0f && s.m_Pivot.y >= 0.0f) d.pivot = s.m_Pivot;
                list.AddSprite(d);
            } else if (type == typeid(Camera)) {
                const auto* cam = static_cast<const Camera*>(c);
                // The comparison is strict, so among cameras of equal depth the first one met
                // stays.
                if (!camera || cam->m_Depth > camera->m_Depth) camera = cam;
            } else if (type == typeid(Light)) {
                const auto& l = static_cast<const Light&>(*c);
                if (l.m_Type == LightType::Directional) {
                    // The first enabled directional light replaces the theme's sun; further ones
                    // are ignored, as the list has a single sun.
                    if (!sunFromScene) {
                        list.sun.direction = o->GetForward();
                        list.sun.color = l.m_Color;
                        list.sun.intensity = l.m_Intensity;
                        sunFromScene = true;
                    }
                } else {
                    list.pointLights.push_back({o->GetPosition(), l.m_Color, l.m_Intensity, l.m_Range});
                }
            } else if (type == typeid(LineRenderer)) {
                const auto& l = static_cast<const LineRenderer&>(*c);
                if (l.m_UseWorldSpace) {
                    list.AddLineStrip(l.m_Positions, l.m_Width, l.m_Color);
                } else {
                    m_PointScratch.clear();
                    for (Vec3 p : l.m_Positions) m_PointScratch.push_back(o->TransformPoint(p));
                    list.AddLineStrip(m_PointScratch, l.m_Width, l.m_Color);
                }
            } else if (type == typeid(ParticleSystem)) {
                const auto& p = static_cast<const ParticleSystem&>(*c);
                m_ParticleScratch.clear();
                p.AppendDraws(m_ParticleScratch);
                list.AddParticles(m_ParticleScratch, kNoTexture,
                                  p.m_Additive ? BlendMode::Additive : BlendMode::Alpha);
            } else if (type == typeid(TextLabel)) {
                const auto& t = static_cast<const TextLabel&>(*c);
                if (t.m_Text.empty()) continue;
                TextDraw d;
                d.text = t.m_Text;
                d.transform = o->GetLocalToWorld();
                d.size = t.m_Size;
                d.color = t.m_Color;
                d.align = t.m_Alignment;
                d.billboard = t.m_Billboard;
                list.AddText(d);
            }
        }
    }
    if (camera) {
        list.camera = camera->GetView();
    } else {
        list.camera = CameraView{};
        // Remembers the last scene warned about, so the message does not repeat each frame but
        // comes again when another scene lacks a camera.
        if (m_WarnedNoCamera != scene.GetName()) {
            m_WarnedNoCamera = scene.GetName();
            Log::Warning("Scene \"" + scene.GetName() +
                         "\" has no enabled Camera: drawing from the default view");
        }
    }
    // Has to follow the choice of camera, because the bands are computed from list.camera.
    AddBackdrop(theme, list);
}

void RenderService::AddBackdrop(const WorldTheme& theme, DrawList& list) {
    // Only a camera framing a play plane has a backdrop: menus and test views keep their plain sky.
    const CameraView& cam = list.camera;
    if (cam.focusDistance <= 0.0f || cam.orthographic) return;
    // Half the view's height at distance 1. With a field of view of 60 degrees it is tan(30°),
    // about 0.577; at focus 10 and parallax 0.5 the layer's half height becomes 10 / 0.5 * 0.577,
    // about 11.5.
    const float slope = std::tan(cam.fieldOfView * 0.5f * kDegToRad);
    const float aspect = GetAspect();
    const Vec3 right = cam.rotation.Normalized() * Vec3{1, 0, 0};
    // Measures the camera's place along its own right axis, so the picture scrolls with sideways
    // movement even if the camera is turned.
    const float cx = Dot(cam.position, right), cy = cam.position.y;
    for (const BackdropLayer& layer : theme.backdrop) {
        const TextureId texture =
            GetTexture("backdrop" + std::to_string(theme.world) + "_" + std::to_string(layer.index));
        if (texture == kNoTexture || layer.parallax <= 0.0f) continue;
        // The layer is a picture in a plane `focus / parallax` away, fixed in the world: it crosses the
        // screen at `parallax` times the speed of the play plane.
        const float halfHeight = cam.focusDistance / layer.parallax * slope;
        const float halfWidth = halfHeight * aspect;
        const float repeat = std::max(layer.repeat, 1.0f);
        BackdropDraw band;
        band.texture = texture;
        // Screen heights run from -1 at the bottom to 1 at the top. With a half height of 11.5 and
        // the camera at y = 2, a layer bottom of -5 lands at -7 / 11.5, about -0.61.
        band.y0 = (layer.bottom - cy) / halfHeight;
        band.y1 = (layer.top - cy) / halfHeight;
        // Half a texel in from the top and bottom rows, so that the picture does not wrap into itself.
        band.uv = {(cx - halfWidth) / repeat, 0.002f, (cx + halfWidth) / repeat, 0.998f};
        list.backdrops.push_back(band);
        // The nearest layer's ground continues down to the screen's bottom and hides the farther ones there.
        if (&layer == &theme.backdrop.back() && band.y0 > -1.0f) {
            // Fills the gap from the screen's bottom up to the band. Both v values are equal, so
            // one row near the picture's edge is stretched downwards, while the copied u range
            // keeps its columns in line with the band above.
            BackdropDraw below = band;
            below.y1 = band.y0;
            below.y0 = -1.0f;
            below.uv.v0 = below.uv.v1 = 0.996f;
            list.backdrops.push_back(below);
        }
    }
}

void RenderService::OnFrameEnd(Engine& engine) {
    // The order matters: Collect clears the list, so overlays can add to it only afterwards, and
    // both must be done before Render.
    Collect(engine.GetActiveScene(), m_List);
    for (auto& [id, overlay] : m_Overlays) overlay(m_List, m_Renderer.Width(), m_Renderer.Height());
    m_Stats = m_Renderer.Render(m_List);
}

}  // namespace velmar
