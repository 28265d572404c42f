/*
 * Turns a string into positioned lines and draws them. The text is cut at newlines, then at spaces
 * when wrapping is on, and each line gets its corner from the alignment and the height of the
 * whole block. Best fit runs that same layout at smaller and smaller sizes until one fits. Text is
 * measured in pixels while rectangles and results stay in canvas units, so the canvas scale is
 * multiplied in before measuring and divided out afterwards. Nothing is cached: each draw lays the
 * text out again.
 */
#include "platform/ui/ui_text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/registry.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/font.hpp"
#include "platform/ui/canvas.hpp"

namespace velmar {

namespace {
// Must stay in the order of UiTextAnchor's values.
constexpr std::string_view kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                                             "LowerLeft",  "LowerCenter",  "LowerRight"};

// Splits one paragraph at spaces so each line fits `maxWidth` pixels; a single word wider than that keeps
// its own line rather than being cut.
void WrapParagraph(const Font& font, std::string_view paragraph, float px, float maxWidth,
                   std::vector<std::string>& out) {
    std::string line;
    size_t i = 0;
    while (i <= paragraph.size()) {
        size_t end = paragraph.find(' ', i);
        if (end == std::string_view::npos) end = paragraph.size();
        const std::string_view word = paragraph.substr(i, end - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // Only a line that already holds something can be broken. With "aa bb cc" and room for
        // five characters, "aa bb" fits, "aa bb cc" does not, so "aa bb" is stored and "cc" starts
        // the next line.
        if (!line.empty() && font.Measure(candidate, px).x > maxWidth) {
            out.push_back(line);
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
        i = end + 1;
    }
    // Also runs for an empty paragraph, so a blank line in the text keeps its place.
    out.push_back(line);
}

}  // namespace

std::span<const std::string_view> EnumNames(UiTextAnchor) { return kAnchorNames; }

// Picks the size the same way Draw does, so callers see the lines that reach the screen.
std::vector<UiTextLine> UiText::Layout(const UiRect& rect, float canvasScale) const {
    return LayoutAt(rect, canvasScale, FittedFontSize(rect, canvasScale));
}

float UiText::FittedFontSize(const UiRect& rect, float canvasScale) const {
    if (!m_BestFit || m_Text.empty() || m_FontSize <= 0.0f || canvasScale <= 0.0f) return m_FontSize;
    // Steps of a canvas unit keep the search short; the result is the largest size that fits.
    const float floor = std::clamp(m_MinFontSize, 1.0f, m_FontSize);
    // With sizes 24 and 10 this tries 24, 23 and so on down to 11. The minimum itself is returned
    // without a check, so text can still overflow there.
    for (float size = m_FontSize; size > floor; size -= 1.0f) {
        const std::vector<UiTextLine> lines = LayoutAt(rect, canvasScale, size);
        float widest = 0.0f;
        for (const UiTextLine& l : lines) widest = std::max(widest, l.width);
        // The last line adds its full size rather than a step: three lines at size 20 and spacing
        // 1.5 need 20 * 1.5 * 2 + 20 = 80.
        const float height = size * m_LineSpacing * static_cast<float>(lines.size() - 1) + size;
        if (widest <= rect.width && height <= rect.height) return size;
    }
    return floor;
}

std::vector<UiTextLine> UiText::LayoutAt(const UiRect& rect, float canvasScale, float fontSize) const {
    std::vector<UiTextLine> lines;
    if (m_Text.empty() || fontSize <= 0.0f || canvasScale <= 0.0f) return lines;
    const Font& font = Font::Default();
    const float px = fontSize * canvasScale;
    std::vector<std::string> texts;
    size_t start = 0;
    const std::string_view all = m_Text;
    while (start <= all.size()) {
        // After the last newline find returns npos, which min turns into the end of the text. A
        // trailing newline gives one more empty line, which counts in the block's height.
        const size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view paragraph = all.substr(start, end - start);
        if (m_Wrap && rect.width > 0.0f) {
            WrapParagraph(font, paragraph, px, rect.width * canvasScale, texts);
        } else {
            texts.emplace_back(paragraph);
        }
        start = end + 1;
    }
    // Relies on the enum running row by row: MiddleRight is 5, which gives column 2 and row 1.
    const int column = static_cast<int>(m_Alignment) % 3;
    const int row = static_cast<int>(m_Alignment) / 3;
    const float step = fontSize * m_LineSpacing;
    const float blockHeight = step * static_cast<float>(texts.size() - 1) + fontSize;
    const float rectTop = rect.y + rect.height;
    // For a rectangle at y 10 with height 100 and a block of 40, the three rows give 110, 80 and
    // 50. A block that is too tall spills out at the bottom, at both ends or at the top.
    const float top =
        row == 0 ? rectTop : (row == 1 ? rectTop - (rect.height - blockHeight) * 0.5f : rect.y + blockHeight);
    for (size_t i = 0; i < texts.size(); ++i) {
        UiTextLine line;
        line.width = font.Measure(texts[i], px).x / canvasScale;
        line.left = column == 0 ? rect.x
                                : (column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                               : rect.x + rect.width - line.width);
        line.top = top - step * static_cast<float>(i);
        line.text = std::move(texts[i]);
        lines.push_back(std::move(line));
    }
    return lines;
}

void UiText::Draw(UiDrawContext& context, const UiRect& rect) const {
    const Color c = GetDrawColor();
    if (c.a <= 0.0f) return;
    const float scale = context.canvas.GetScaleFactor();
    const float size = FittedFontSize(rect, scale);
    const std::vector<UiTextLine> lines = LayoutAt(rect, scale, size);
    // Outlines of all lines go in before any fill, so one line's outline cannot cover its
    // neighbour's glyphs.
    if (m_OutlineWidth > 0.0f && m_OutlineColor.a > 0.0f) {
        Color outline = m_OutlineColor;
        outline.a *= c.a;
        const float d = m_OutlineWidth * scale;
        for (const UiTextLine& line : lines) {
            if (line.text.empty()) continue;
            const Vec2 p = context.canvas.ToScreen(Vec2{line.left, line.top});
            for (int k = 0; k < 8; ++k) {
                // Eight copies, 45 degrees apart, on a circle whose radius is in pixels.
                const float a = 0.7853982f * static_cast<float>(k);
                context.list.AddUiText(line.text, p.x + std::cos(a) * d, p.y + std::sin(a) * d, size * scale,
                                       outline);
            }
        }
    }
    for (const UiTextLine& line : lines) {
        if (line.text.empty()) continue;
        const Vec2 p = context.canvas.ToScreen(Vec2{line.left, line.top});
        context.list.AddUiText(line.text, p.x, p.y, size * scale, c);
    }
}

void UiText::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("m_Text", m_Text);
    v.Field("m_FontSize", m_FontSize);
    v.Field("m_Alignment", m_Alignment);
    v.Field("m_Wrap", m_Wrap);
    v.Field("m_LineSpacing", m_LineSpacing);
    v.Field("m_BestFit", m_BestFit);
    v.Field("m_MinFontSize", m_MinFontSize);
    v.Field("m_OutlineWidth", m_OutlineWidth);
    v.Field("m_OutlineColor", m_OutlineColor);
}

VELMAR_REGISTER_COMPONENT(UiText);

}  // namespace velmar
