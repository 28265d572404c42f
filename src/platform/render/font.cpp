/*
 * Bakes a TrueType file into one atlas image plus glyph metrics, and turns UTF-8 text into placed
 * glyph quads. Load packs the code point ranges, sorts the glyphs and copies their coverage into a
 * white RGBA picture, while Default keeps one shared font for the whole process. Measure and
 * Layout split text at newlines, decode it with NextCodepoint and look glyphs up with Find. Both
 * scale the baked metrics by lineHeight / m_LineHeight, so measured and placed widths agree. Both
 * return early on an empty font, whose line height of zero would otherwise be a divisor.
 */
#include "platform/render/font.hpp"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/log.hpp"

namespace velmar {
namespace {

// Tried in order: the first file that opens and parses becomes the default font.
constexpr const char* kDefaultFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// A run of consecutive code points: {0x2190, 4} covers U+2190 to U+2193.
struct Range {
    int first;
    int count;
};
// ASCII, Latin-1 and the few symbols the menus and results use (arrows, stars, bullet, ellipsis).
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2190, 4}, {0x2022, 1}, {0x2026, 1}, {0x2605, 2}};

}  // namespace

// Needs i < s.size(). The lead byte gives the number of continuation bytes and the top bits, then
// each continuation adds six bits: E2 80 A6 starts as 2, becomes 0x80, then 0x2026. The index
// moves forward on every path, which the callers' loops rely on to end.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text uses up the rest and yields a single U+FFFD.
    if (i + extra >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t n = byte(i + k);
        // Stops on the offending byte instead of skipping it, so C3 41 gives U+FFFD and then a
        // normal 'A'.
        if ((n & 0xC0) != 0x80) {
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += extra + 1;
    return cp;
}

const Font& Font::Default() {
    // A function-local static runs this once, so a failed search is also logged once and not
    // repeated.
    static const std::unique_ptr<Font> font = [] {
        for (const char* path : kDefaultFontPaths) {
            // Probing first skips an absent path quietly; Load would log an error for it.
            std::ifstream probe(path, std::ios::binary);
            if (!probe) continue;
            if (auto f = Load(path)) return f;
        }
        Log::Error(std::string("No UI font found at ") + kDefaultFontPaths[0] +
                   " (install fonts-dejavu-core): text will not be drawn");
        return std::make_unique<Font>();
    }();
    return *font;
}

std::unique_ptr<Font> Font::Load(const std::string& path, float bakedPixelHeight) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Cannot open font file '" + path + "'");
        return nullptr;
    }
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration. stb_truetype keeps pointers into the bytes, so they must outlive info and pack.
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error("Cannot parse font file '" + path + "'");
        return nullptr;
    }
    const int atlasW = 1024, atlasH = 1024;
    std::vector<unsigned char> alpha(static_cast<size_t>(atlasW) * atlasH);
    stbtt_pack_context pack;
    // Stride 0 means tightly packed rows; the two texels of padding keep filtering from picking up
    // a neighbouring glyph.
    if (!stbtt_PackBegin(&pack, alpha.data(), atlasW, atlasH, 0, 2, nullptr)) {
        Log::Error("Cannot bake font '" + path + "'");
        return nullptr;
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    auto font = std::make_unique<Font>();
    font->m_PixelHeight = bakedPixelHeight;
    for (const Range& r : kRanges) {
        std::vector<stbtt_packedchar> chars(r.count);
        if (!stbtt_PackFontRange(&pack, data.data(), 0, bakedPixelHeight, r.first, r.count, chars.data())) {
            Log::Error("Font '" + path + "' does not fit its atlas");
        }
        for (int k = 0; k < r.count; ++k) {
            const stbtt_packedchar& pc = chars[k];
            // Index 0 is the font's missing-glyph box. Leaving such code points out lets Find fall
            // back to '?'. Space is kept regardless, so that words stay apart.
            if (stbtt_FindGlyphIndex(&info, r.first + k) == 0 && r.first + k != 32) continue;
            Glyph g;
            g.codepoint = static_cast<uint32_t>(r.first + k);
            g.advance = pc.xadvance;
            g.quad = {pc.xoff,
                      pc.yoff,
                      pc.xoff2,
                      pc.yoff2,
                      {pc.x0 / static_cast<float>(atlasW), pc.y0 / static_cast<float>(atlasH),
                       pc.x1 / static_cast<float>(atlasW), pc.y1 / static_cast<float>(atlasH)}};
            font->m_Glyphs.push_back(g);
        }
    }
    stbtt_PackEnd(&pack);
    // Find does a binary search, and kRanges is not in ascending order (0x2190 comes before
    // 0x2022).
    std::sort(font->m_Glyphs.begin(), font->m_Glyphs.end(),
              [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bakedPixelHeight);
    font->m_Ascent = ascent * scale;
    // Descent is negative below the baseline, so subtracting it adds its depth; lineGap is left
    // out. With this scale the result equals bakedPixelHeight, 48 by default, so text asked for at
    // 24 is scaled by 0.5.
    font->m_LineHeight = (ascent - descent) * scale;

    font->m_Atlas = Image(atlasW, atlasH, {255, 255, 255, 0});
    for (int y = 0; y < atlasH; ++y) {
        for (int x = 0; x < atlasW; ++x) {
            // Empty texels are white too, only transparent, so filtering at glyph edges does not
            // mix in a dark colour.
            font->m_Atlas.Set(x, y, {255, 255, 255, alpha[static_cast<size_t>(y) * atlasW + x]});
        }
    }
    return font;
}

// Retries once with '?', and gives null only when '?' itself was not baked.
const Font::Glyph* Font::Find(uint32_t codepoint) const {
    auto it = std::lower_bound(m_Glyphs.begin(), m_Glyphs.end(), codepoint,
                               [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
    if (it != m_Glyphs.end() && it->codepoint == codepoint) return &*it;
    if (codepoint != '?') return Find('?');
    return nullptr;
}

float Font::LineWidth(std::string_view line, float scale) const {
    float w = 0;
    for (size_t i = 0; i < line.size();) {
        if (const Glyph* g = Find(NextCodepoint(line, i))) w += g->advance * scale;
    }
    return w;
}

Vec2 Font::Measure(std::string_view utf8, float lineHeight) const {
    if (!IsValid() || utf8.empty()) return {};
    const float scale = lineHeight / m_LineHeight;
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    // The <= counts the empty line after a trailing newline: "a\n" measures two lines high.
    while (start <= utf8.size()) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        widest = std::max(widest, LineWidth(utf8.substr(start, end - start), scale));
        ++lines;
        start = end + 1;
    }
    return {widest, lines * lineHeight};
}

void Font::Layout(std::string_view utf8, float lineHeight, TextAlign align,
                  std::vector<PlacedGlyph>& out) const {
    out.clear();
    if (!IsValid() || utf8.empty()) return;
    const float scale = lineHeight / m_LineHeight;
    const float widest = Measure(utf8, lineHeight).x;
    float top = 0;
    size_t start = 0;
    while (start <= utf8.size()) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        const std::string_view line = utf8.substr(start, end - start);
        const float width = LineWidth(line, scale);
        // With a widest line of 100, a line of 60 starts at 20 when centred and at 40 when
        // right-aligned.
        float pen = align == TextAlign::Left
                        ? 0.0f
                        : (align == TextAlign::Center ? (widest - width) * 0.5f : widest - width);
        const float baseline = top + m_Ascent * scale;
        for (size_t i = 0; i < line.size();) {
            const Glyph* g = Find(NextCodepoint(line, i));
            if (!g) continue;
            // Glyphs without ink, such as space, add no quad but still move the pen.
            if (g->quad.x1 > g->quad.x0) {
                out.push_back({pen + g->quad.x0 * scale, baseline + g->quad.y0 * scale,
                               pen + g->quad.x1 * scale, baseline + g->quad.y1 * scale, g->quad.uv});
            }
            pen += g->advance * scale;
        }
        top += lineHeight;
        start = end + 1;
    }
}

}  // namespace velmar
