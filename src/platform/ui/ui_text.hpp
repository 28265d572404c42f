#pragma once
// A text element: UTF-8, DejaVu Sans, wrapped at word boundaries to its rectangle's width and aligned in
// it. The font size is in canvas units (one line's height), so text scales with the canvas.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphic.hpp"

namespace velmar {

enum class UiTextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
std::span<const std::string_view> EnumNames(UiTextAnchor);

// One laid-out line: its text and the top-left corner of the line in canvas units (y up: `top` is the
// line's upper edge).
struct UiTextLine {
    std::string text;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
};

class UiText : public Graphic {
public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

    // Lines as they are drawn inside `rect`, for a canvas of the given scale (pixels per unit); measured
    // at the pixel size actually drawn, so wrapping matches the screen.
    std::vector<UiTextLine> Layout(const UiRect& rect, float canvasScale) const;
    void Draw(UiDrawContext& context, const UiRect& rect) const override;
    void Reflect(FieldVisitor& v) override;

    std::string m_Text;
    float m_FontSize = 24.0f;
    UiTextAnchor m_Alignment = UiTextAnchor::UpperLeft;
    bool m_Wrap = true;
    float m_LineSpacing = 1.0f;  // times the font size between line tops
};

}  // namespace velmar
