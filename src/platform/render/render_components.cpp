/*
 * Describes the render components to the engine's reflection and gives the few that need it some
 * behaviour. Each Reflect hands its fields to a visitor by name, and the EnumNames overloads
 * supply the texts for the enum fields. Camera packs its settings and its object's pose into a
 * CameraView, and LineRenderer guards access to its points by index. The types are registered at
 * the end.
 */
#include "platform/render/render_components.hpp"

#include <algorithm>

#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// Names stand in the order of the enumerators: MeshShape::Blade has the value 6 and
// kMeshShapeNames[6] is "Blade". An enumerator inserted in the middle needs its name at the same
// place here.
constexpr std::string_view kMeshShapeNames[] = {"Box", "Wedge", "Sphere", "Capsule", "Mesh", "Spikes", "Blade"};
constexpr std::string_view kSurfaceNames[] = {"Custom", "Ground", "Wall", "Platform",
                                              "Accent", "Hazard", "Water"};
constexpr std::string_view kLightTypeNames[] = {"Directional", "Point"};
constexpr std::string_view kAlignNames[] = {"Left", "Center", "Right"};

}  // namespace

// The argument's value is unused; its type alone picks the overload. The spans view static arrays,
// so they stay valid after the call.
std::span<const std::string_view> EnumNames(MeshShape) { return kMeshShapeNames; }
std::span<const std::string_view> EnumNames(SurfaceRole) { return kSurfaceNames; }
std::span<const std::string_view> EnumNames(LightType) { return kLightTypeNames; }
std::span<const std::string_view> EnumNames(TextAlign) { return kAlignNames; }

// m_RuntimeMesh and m_RuntimeMeshSize are left out because they are runtime state, not settings.
void MeshRenderer::Reflect(FieldVisitor& v) {
    v.Field("m_Shape", m_Shape);
    v.Field("m_Size", m_Size);
    v.Field("m_Offset", m_Offset);
    v.Field("m_Radius", m_Radius);
    v.Field("m_Height", m_Height);
    v.Field("m_Triangles", m_Triangles);
    v.Field("m_Surface", m_Surface);
    v.Field("m_Color", m_Color);
    v.Field("m_Texture", m_Texture);
    v.Field("m_TopTexture", m_TopTexture);
    v.Field("m_Tiling", m_Tiling);
    v.Field("m_Lip", m_Lip);
    v.Field("m_Emission", m_Emission);
    v.Field("m_EdgeLines", m_EdgeLines);
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
    v.Field("m_Sheet", m_Sheet);
    v.Field("m_Texture", m_Texture);
    v.Field("m_Frame", m_Frame);
    v.Field("m_Size", m_Size);
    v.Field("m_Pivot", m_Pivot);
    v.Field("m_Color", m_Color);
    v.Field("m_FlipX", m_FlipX);
    v.Field("m_Billboard", m_Billboard);
    v.Field("m_SortingOrder", m_SortingOrder);
}

void Camera::Reflect(FieldVisitor& v) {
    v.Field("m_FieldOfView", m_FieldOfView);
    v.Field("m_NearClip", m_NearClip);
    v.Field("m_FarClip", m_FarClip);
    v.Field("m_Orthographic", m_Orthographic);
    v.Field("m_OrthographicSize", m_OrthographicSize);
    v.Field("m_Depth", m_Depth);
    v.Field("m_FocusDistance", m_FocusDistance);
}

// Returns a snapshot by value, so later moves of the object need a new call. m_Depth is not passed
// on: it only ranks cameras against each other.
CameraView Camera::GetView() const {
    CameraView view;
    view.position = GetSceneObject().GetPosition();
    view.rotation = GetSceneObject().GetRotation();
    view.fieldOfView = m_FieldOfView;
    view.nearClip = m_NearClip;
    view.farClip = m_FarClip;
    view.orthographic = m_Orthographic;
    view.orthographicSize = m_OrthographicSize;
    view.focusDistance = m_FocusDistance;
    return view;
}

void Light::Reflect(FieldVisitor& v) {
    v.Field("m_Type", m_Type);
    v.Field("m_Color", m_Color);
    v.Field("m_Intensity", m_Intensity);
    v.Field("m_Range", m_Range);
}

void LineRenderer::Reflect(FieldVisitor& v) {
    v.Field("m_Positions", m_Positions);
    v.Field("m_UseWorldSpace", m_UseWorldSpace);
    v.Field("m_Width", m_Width);
    v.Field("m_Color", m_Color);
}

// A negative count acts as 0. Growing keeps the present points and appends zero vectors; shrinking
// drops points from the end.
void LineRenderer::SetPositionCount(int count) {
    m_Positions.resize(static_cast<size_t>(std::max(count, 0)));
}

// Never grows the line: with three points, index 3 is ignored, so SetPositionCount has to come
// first.
void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index >= 0 && index < GetPositionCount()) m_Positions[index] = position;
}

// An index out of range gives the zero vector, which looks the same as a point at the origin.
Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < GetPositionCount() ? m_Positions[index] : Vec3{};
}

void TextLabel::Reflect(FieldVisitor& v) {
    v.Field("m_Text", m_Text);
    v.Field("m_Size", m_Size);
    v.Field("m_Color", m_Color);
    v.Field("m_Alignment", m_Alignment);
    v.Field("m_Billboard", m_Billboard);
}

void RenderSettings::Reflect(FieldVisitor& v) { v.Field("m_World", m_World); }

VELMAR_REGISTER_COMPONENT(MeshRenderer);
VELMAR_REGISTER_COMPONENT(SpriteRenderer);
VELMAR_REGISTER_COMPONENT(Camera);
VELMAR_REGISTER_COMPONENT(Light);
VELMAR_REGISTER_COMPONENT(LineRenderer);
VELMAR_REGISTER_COMPONENT(TextLabel);
VELMAR_REGISTER_COMPONENT(RenderSettings);

}  // namespace velmar
