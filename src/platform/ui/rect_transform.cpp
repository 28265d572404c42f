/*
 * Turns anchors, pivot, position and size delta into rectangles, and back again when a size or
 * insets are given. GetRect climbs through GetParentRect until it meets a canvas or runs out of
 * parents, then ComputeRect applies each level on the way back down. Nothing is cached, so a
 * change to a parent shows in the next call, at the price of a fresh climb.
 */
#include "platform/ui/rect_transform.hpp"

#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {

// With a parent 200 wide at x 0, both anchors and the pivot at 0.5, a size delta of 100 and
// position 0, the reference is 100 and the element spans 50 to 150.
UiRect RectTransform::ComputeRect(const UiRect& parent) const {
    const Vec2 pmin = parent.Min();
    const Vec2 psize = parent.Size();
    const Vec2 anchorMin{pmin.x + psize.x * m_AnchorMin.x, pmin.y + psize.y * m_AnchorMin.y};
    const Vec2 anchorMax{pmin.x + psize.x * m_AnchorMax.x, pmin.y + psize.y * m_AnchorMax.y};
    const Vec2 size = (anchorMax - anchorMin) + m_SizeDelta;
    const Vec2 reference{anchorMin.x + (anchorMax.x - anchorMin.x) * m_Pivot.x,
                         anchorMin.y + (anchorMax.y - anchorMin.y) * m_Pivot.y};
    const Vec2 pivotPoint = reference + m_AnchoredPosition;
    return {pivotPoint.x - size.x * m_Pivot.x, pivotPoint.y - size.y * m_Pivot.y, size.x, size.y};
}

UiRect RectTransform::GetParentRect() const {
    const SceneObject& self = GetSceneObject();
    const SceneObject* parent = self.GetParent();
    if (parent) {
        if (const auto* canvas = parent->GetComponent<Canvas>()) return canvas->GetRect();
        if (const auto* rt = parent->GetComponent<RectTransform>()) return rt->GetRect();
        // A parent without a rectangle of its own is skipped, along with everything between it and
        // the nearest canvas.
        if (const auto* canvas = parent->GetComponentInParent<Canvas>()) return canvas->GetRect();
    }
    const Vec2 screen = UiSystem::kDefaultScreenSize;
    return {0.0f, 0.0f, screen.x, screen.y};
}

UiRect RectTransform::GetRect() const {
    // The canvas itself always covers the window, whatever its own anchors say.
    if (const auto* canvas = GetSceneObject().GetComponent<Canvas>()) return canvas->GetRect();
    return ComputeRect(GetParentRect());
}

Canvas* RectTransform::GetCanvas() const { return GetSceneObject().GetComponentInParent<Canvas>(); }

ScreenRect RectTransform::GetScreenRect() const {
    const UiRect r = GetRect();
    if (const Canvas* canvas = GetCanvas()) return canvas->ToScreen(r);
    // Flips y: the top edge, measured up from the bottom, becomes a distance down from the top.
    return {r.x, UiSystem::kDefaultScreenSize.y - (r.y + r.height), r.width, r.height};
}

void RectTransform::SetSize(Vec2 size) {
    const Vec2 psize = GetParentRect().Size();
    m_SizeDelta = {size.x - (m_AnchorMax.x - m_AnchorMin.x) * psize.x,
                   size.y - (m_AnchorMax.y - m_AnchorMin.y) * psize.y};
}

void RectTransform::StretchToParent(Vec2 insetMin, Vec2 insetMax) {
    m_AnchorMin = {0.0f, 0.0f};
    m_AnchorMax = {1.0f, 1.0f};
    m_Pivot = {0.5f, 0.5f};
    // Insets of 10 left and 30 right in a parent 200 wide give a delta of -40 and a position of
    // -10: width 160, from 10 to 170.
    m_SizeDelta = {-(insetMin.x + insetMax.x), -(insetMin.y + insetMax.y)};
    m_AnchoredPosition = {(insetMin.x - insetMax.x) * 0.5f, (insetMin.y - insetMax.y) * 0.5f};
}

void RectTransform::Reflect(FieldVisitor& v) {
    v.Field("m_AnchorMin", m_AnchorMin);
    v.Field("m_AnchorMax", m_AnchorMax);
    v.Field("m_Pivot", m_Pivot);
    v.Field("m_AnchoredPosition", m_AnchoredPosition);
    v.Field("m_SizeDelta", m_SizeDelta);
}

VELMAR_REGISTER_COMPONENT(RectTransform);

}  // namespace velmar
