#pragma once
// A text element: UTF-8, DejaVu Sans, wrapped at word boundaries to its rectangle's width and aligned in
// it. The font size is in canvas units (one line's height), so text scales with the canvas. A no-break space
// (U+00A0) keeps the words around it on one line. With best fit the text shrinks, down to a minimum size,
// until it fits its rectangle; an outline keeps it readable over a bright or busy picture.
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
    // The font size the text is drawn at in `rect`: m_FontSize, or with best fit the largest size down to
    // m_MinFontSize at which every line fits the width and the lines fit the height.
    float FittedFontSize(const UiRect& rect, float canvasScale) const;
    void Draw(UiDrawContext& context, const UiRect& rect) const override;
    void Reflect(FieldVisitor& v) override;

    std::string m_Text;
    float m_FontSize = 24.0f;
    UiTextAnchor m_Alignment = UiTextAnchor::UpperLeft;
    bool m_Wrap = true;
    float m_LineSpacing = 1.0f;  // times the font size between line tops
    bool m_BestFit = false;
    float m_MinFontSize = 10.0f;
    // An outline drawn behind the glyphs (canvas units; 0: none), so the text reads over any picture.
    float m_OutlineWidth = 0.0f;
    Color m_OutlineColor{0.0f, 0.0f, 0.0f, 1.0f};

private:
    std::vector<UiTextLine> LayoutAt(const UiRect& rect, float canvasScale, float fontSize) const;
};

}  // namespace velmar
