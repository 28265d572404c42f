#pragma once
// Scene components that the render pass draws: meshes, sprites, cameras, lights, lines and 3D text.
// They hold settings only; the RenderService reads them once per frame.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

// Spikes and Blade are the hazards' shapes (see render_types.hpp), scaled like a box.
enum class MeshShape { Box, Wedge, Sphere, Capsule, Mesh, Spikes, Blade };
std::span<const std::string_view> EnumNames(MeshShape);

// Which part of the world's theme a mesh takes its textures and tint from; Custom uses the fields.
enum class SurfaceRole { Custom, Ground, Wall, Platform, Accent, Hazard, Water };
std::span<const std::string_view> EnumNames(SurfaceRole);

class MeshRenderer : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    MeshShape m_Shape = MeshShape::Box;
    Vec3 m_Size{1.0f, 1.0f, 1.0f};  // times the object's scale (box, wedge, sphere)
    Vec3 m_Offset;                  // local, before the object's scale
    float m_Radius = 0.5f;          // capsule, along the object's local y
    float m_Height = 2.0f;
    std::vector<Vec3> m_Triangles;  // Mesh: local positions, three per triangle
    SurfaceRole m_Surface = SurfaceRole::Custom;
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the theme's tint; alpha < 1 is see-through
    std::string m_Texture;                  // level texture name; empty: the surface's or none
    std::string m_TopTexture;
    float m_Tiling = 0.5f;
    float m_Lip = -1.0f;  // < 0: the surface's
    float m_Emission = 0.0f;
    bool m_EdgeLines = true;

    // Runtime: the renderer's mesh for m_Triangles, made on first draw.
    MeshId m_RuntimeMesh = 0;
    size_t m_RuntimeMeshSize = 0;
};

class SpriteRenderer : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    std::string m_Sheet;         // sprite sheet name ("Hero"); empty: m_Texture as one picture
    std::string m_Texture;       // level texture name, when there is no sheet
    int m_Frame = 0;             // frame of the sheet; the Animator on the object sets it
    Vec2 m_Size{0.0f, 0.0f};     // world units; 0: the sheet frame's size (or 1 x 1)
    Vec2 m_Pivot{-1.0f, -1.0f};  // < 0: the sheet's pivot (or the centre)
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_Billboard = false;
    int m_SortingOrder = 0;
};

class Camera : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    // The camera as the renderer takes it, from this object's world pose.
    CameraView GetView() const;

    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    int m_Depth = 0;  // the enabled camera with the highest depth draws the frame
    // Distance to the plane the picture is about; 0: none (see CameraView).
    float m_FocusDistance = 0.0f;
};

enum class LightType { Directional, Point };
std::span<const std::string_view> EnumNames(LightType);

class Light : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    LightType m_Type = LightType::Point;  // directional lights shine along the object's forward (+z)
    Color m_Color{1.0f, 0.85f, 0.6f, 1.0f};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
};

class LineRenderer : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void SetPositionCount(int count);
    int GetPositionCount() const { return static_cast<int>(m_Positions.size()); }
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;

    std::vector<Vec3> m_Positions;
    bool m_UseWorldSpace = true;  // else the points are in the object's local space
    float m_Width = 0.06f;
    Color m_Color{0.35f, 0.25f, 0.15f, 1.0f};
};

class TextLabel : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    std::string m_Text;
    float m_Size = 0.5f;  // line height in world units, times the object's scale
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlign m_Alignment = TextAlign::Center;
    bool m_Billboard = false;
};
std::span<const std::string_view> EnumNames(TextAlign);

// Scene-wide look: the world whose theme (sky, light, textures) the scene uses.
class RenderSettings : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    int m_World = 0;  // 1..3; 0: from the scene name ("levelNN"), else 1
};

}  // namespace velmar
