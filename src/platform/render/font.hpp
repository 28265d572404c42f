#pragma once
// A font baked once into an atlas: glyph metrics on the CPU (text measures the same headless) and an
// RGBA picture the renderer uploads. Text is UTF-8; glyphs outside the baked ranges draw as '?'.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/image.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

struct GlyphQuad {
    // Offsets in pixels at the baked size, from the pen position on the baseline (y grows down).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    UvRect uv;
};

class Font {
public:
    // The default UI and label font (DejaVu Sans). Never null: if the file is missing, the font is
    // empty and text draws nothing (an error names the path once).
    static const Font& Default();
    // Null, with an error naming the path, when the file cannot be read or parsed.
    static std::unique_ptr<Font> Load(const std::string& path, float bakedPixelHeight = 48.0f);

    bool IsValid() const { return !m_Atlas.Empty(); }
    const Image& Atlas() const { return m_Atlas; }
    float BakedPixelHeight() const { return m_PixelHeight; }
    // Distance from the top of a line to the baseline, and between lines, at the baked size.
    float Ascent() const { return m_Ascent; }
    float LineHeight() const { return m_LineHeight; }

    // Width and height of a (possibly multi-line) text drawn with lines `lineHeight` pixels tall.
    Vec2 Measure(std::string_view utf8, float lineHeight) const;

    struct PlacedGlyph {
        float x0, y0, x1, y1;  // in units where a line is `lineHeight` tall; y grows down from the top
        UvRect uv;
    };
    // Lays out the text starting at the top-left (0, 0); aligned per line within the widest line.
    void Layout(std::string_view utf8, float lineHeight, TextAlign align,
                std::vector<PlacedGlyph>& out) const;

private:
    struct Glyph {
        uint32_t codepoint = 0;
        float advance = 0;
        GlyphQuad quad;
    };
    const Glyph* Find(uint32_t codepoint) const;
    float LineWidth(std::string_view line, float scale) const;

    Image m_Atlas;
    float m_PixelHeight = 0;
    float m_Ascent = 0;
    float m_LineHeight = 0;
    std::vector<Glyph> m_Glyphs;  // sorted by codepoint
};

// Decodes one UTF-8 code point at `i` and advances it; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace velmar
