#pragma once
// The root of a screen-space UI. Its rectangle covers the window; with ScaleWithScreenSize one canvas unit
// is the reference resolution's pixel, scaled so the layout keeps its proportions on any window.
#include <span>
#include <string_view>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/render/render_types.hpp"
#include "platform/ui/ui_types.hpp"

namespace velmar {

enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
std::span<const std::string_view> EnumNames(CanvasScaleMode);

class Canvas : public Component {
public:
    // Window pixels per canvas unit.
    float GetScaleFactor() const;
    Vec2 GetScreenSize() const;
    // The canvas rectangle in its own units: (0, 0) to GetSize().
    Vec2 GetSize() const;
    UiRect GetRect() const { return {0.0f, 0.0f, GetSize().x, GetSize().y}; }

    // Window pixels (top-left origin) from and to canvas units (bottom-left origin).
    ScreenRect ToScreen(const UiRect& r) const;
    Vec2 ToScreen(Vec2 canvasPoint) const;
    Vec2 FromScreen(Vec2 screenPoint) const;
    // A screen-pixel movement as a canvas-unit movement (y flips).
    Vec2 DeltaFromScreen(Vec2 screenDelta) const;

    void Reflect(FieldVisitor& v) override;

    CanvasScaleMode m_ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 m_ReferenceResolution{1280.0f, 720.0f};
    // 0 scales with the width, 1 with the height, between blends the two logarithmically.
    float m_MatchWidthOrHeight = 0.5f;
    // ConstantPixelSize: pixels per unit.
    float m_ScaleFactor = 1.0f;
    // Higher draws later and takes pointer presses first.
    int m_SortOrder = 0;
};

}  // namespace velmar
