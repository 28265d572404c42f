/*
 * Converts between window pixels and canvas units. Every conversion takes its scale from
 * GetScaleFactor and the window size from the UI system, and nothing is cached, so a resize takes
 * effect on the next call.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {

namespace {
constexpr std::string_view kScaleModeNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
// Below this a scale is treated as zero: a degenerate reference or window would divide by zero.
constexpr float kMinScale = 1e-4f;
}  // namespace

std::span<const std::string_view> EnumNames(CanvasScaleMode) { return kScaleModeNames; }

// Without a UI system the default size stands in.
Vec2 Canvas::GetScreenSize() const {
    const UiSystem* ui = UiSystem::Find(GetEngine());
    return ui ? ui->GetScreenSize() : UiSystem::kDefaultScreenSize;
}

float Canvas::GetScaleFactor() const {
    if (m_ScaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(m_ScaleFactor, kMinScale);
    const Vec2 screen = GetScreenSize();
    if (m_ReferenceResolution.x <= 0.0f || m_ReferenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms treats doubling and halving evenly. For a 1280x720 reference in a
    // 2560x720 window, logW is 1 and logH is 0, so a match of 0.5 gives 2^0.5, about 1.41.
    const float logW = std::log2(screen.x / m_ReferenceResolution.x);
    const float logH = std::log2(screen.y / m_ReferenceResolution.y);
    return std::max(std::exp2(logW + (logH - logW) * match), kMinScale);
}

Vec2 Canvas::GetSize() const { return GetScreenSize() / GetScaleFactor(); }

ScreenRect Canvas::ToScreen(const UiRect& r) const {
    const float s = GetScaleFactor();
    const float screenH = GetScreenSize().y;
    // The rectangle's top edge, y + height, becomes its window y: at scale 1 in a 720-high window,
    // y 100 and height 50 give 570.
    return {r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s};
}

Vec2 Canvas::ToScreen(Vec2 p) const {
    const float s = GetScaleFactor();
    return {p.x * s, GetScreenSize().y - p.y * s};
}

Vec2 Canvas::FromScreen(Vec2 p) const {
    const float s = GetScaleFactor();
    return {p.x / s, (GetScreenSize().y - p.y) / s};
}

Vec2 Canvas::DeltaFromScreen(Vec2 d) const {
    const float s = GetScaleFactor();
    // A movement has no origin, so y only changes sign.
    return {d.x / s, -d.y / s};
}

void Canvas::Reflect(FieldVisitor& v) {
    v.Field("m_ScaleMode", m_ScaleMode);
    v.Field("m_ReferenceResolution", m_ReferenceResolution);
    v.Field("m_MatchWidthOrHeight", m_MatchWidthOrHeight);
    v.Field("m_ScaleFactor", m_ScaleFactor);
    v.Field("m_SortOrder", m_SortOrder);
}

VELMAR_REGISTER_COMPONENT(Canvas);

}  // namespace velmar
