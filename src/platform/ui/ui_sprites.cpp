/*
 * Draws the stars, arrows and plain controls of the UI into one 256-pixel atlas and registers them
 * by name. UiSpriteCells is the single list behind both steps: the painter picks a shape by
 * comparing each cell's name, and AddUiSprites registers the same rectangles. A new cell therefore
 * needs a branch in the painter too, because a name without one is painted as a circle.
 */
#include "platform/ui/ui_sprites.hpp"

#include <cmath>

#include "platform/render/raster.hpp"
#include "platform/ui/sprite_table.hpp"

namespace velmar {

namespace {

constexpr float kPi = 3.14159265358979f;
const Color kWhite{1, 1, 1, 1};
const Color kOutline{0.16f, 0.12f, 0.10f, 1};
const Color kGold{1.0f, 0.80f, 0.18f, 1};
const Color kEmpty{0.35f, 0.35f, 0.40f, 0.85f};

// Ten corners, 36 degrees apart, with tips at `outer` and notches at `inner`. The first angle is
// -90 degrees, which points up because y grows downwards.
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> p;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

Vec2 Center(const UiSpriteCell& c) {
    return {static_cast<float>(c.x) + static_cast<float>(c.width) * 0.5f,
            static_cast<float>(c.y) + static_cast<float>(c.height) * 0.5f};
}

}  // namespace

const std::vector<UiSpriteCell>& UiSpriteCells() {
    // Cells must not overlap and must stay within kUiAtlasSize. The small page dot spans 228 to
    // 252 across, clear of the selected one, which ends at 224.
    static const std::vector<UiSpriteCell> cells = {
        {"ui/star", 0, 0, 64, 64},         {"ui/star_empty", 64, 0, 64, 64},
        {"ui/lock", 128, 0, 64, 64},       {"ui/button", 192, 0, 64, 64},
        {"ui/arrow_left", 0, 64, 64, 64},  {"ui/arrow_right", 64, 64, 64, 64},
        {"ui/arrow_up", 128, 64, 64, 64},  {"ui/pause", 192, 64, 64, 64},
        {"ui/check", 0, 128, 64, 64},      {"ui/circle", 64, 128, 64, 64},
        {"ui/panel", 128, 128, 64, 64},    {"ui/page_dot_selected", 192, 128, 32, 32},
        {"ui/page_dot", 228, 132, 24, 24}, {"ui/arrow_down", 0, 192, 64, 64},
    };
    return cells;
}

Image GenerateUiSpriteAtlas() {
    Image atlas(kUiAtlasSize, kUiAtlasSize);
    RasterCanvas paint(atlas);
    for (const UiSpriteCell& cell : UiSpriteCells()) {
        const Vec2 c = Center(cell);
        const float x0 = static_cast<float>(cell.x), y0 = static_cast<float>(cell.y);
        const float x1 = x0 + static_cast<float>(cell.width), y1 = y0 + static_cast<float>(cell.height);
        const std::string& n = cell.name;
        if (n == "ui/star" || n == "ui/star_empty") {
            const bool full = n == "ui/star";
            // The larger star goes first, so the smaller one leaves a dark border about 4 pixels
            // wide at the tips.
            paint.FillPolygon(StarPoints(c, 29, 13), kOutline);
            paint.FillPolygon(StarPoints(c, 25, 10.5f), full ? kGold : kEmpty);
        } else if (n == "ui/lock") {
            paint.FillSegment({c.x - 11, c.y - 4}, {c.x - 11, c.y - 14}, 4, kWhite);
            paint.FillSegment({c.x + 11, c.y - 4}, {c.x + 11, c.y - 14}, 4, kWhite);
            paint.FillSegment({c.x - 11, c.y - 14}, {c.x + 11, c.y - 14}, 4, kWhite);
            // The body comes after the three shackle strokes and covers their lower ends; the
            // keyhole must follow it to be seen.
            paint.FillRect(c.x - 20, c.y - 4, c.x + 20, c.y + 24, kWhite, 5);
            paint.FillCircle({c.x, c.y + 8}, 4, kOutline);
        } else if (n == "ui/button") {
            paint.FillRect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, kWhite, 14);
        } else if (n == "ui/panel") {
            paint.FillRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kWhite, 8);
        } else if (n == "ui/arrow_left" || n == "ui/arrow_right" || n == "ui/arrow_up" ||
                   n == "ui/arrow_down") {
            // Pointing right, then turned.
            std::vector<Vec2> tri{{-16, -20}, {20, 0}, {-16, 20}};
            // Turns happen around (0, 0), so the centre is added last. The tip (20, 0) becomes
            // (-20, 0) for left, (0, -20) for up and (0, 20) for down, as y grows downwards.
            for (Vec2& p : tri) {
                if (n == "ui/arrow_left") p = {-p.x, p.y};
                if (n == "ui/arrow_up") p = {p.y, -p.x};
                if (n == "ui/arrow_down") p = {-p.y, p.x};
                p = p + c;
            }
            paint.FillPolygon(tri, kWhite);
        } else if (n == "ui/pause") {
            paint.FillRect(c.x - 16, c.y - 20, c.x - 5, c.y + 20, kWhite, 2);
            paint.FillRect(c.x + 5, c.y - 20, c.x + 16, c.y + 20, kWhite, 2);
        } else if (n == "ui/check") {
            const Vec2 pts[] = {{c.x - 20, c.y}, {c.x - 6, c.y + 14}, {c.x + 20, c.y - 16}};
            paint.FillPolyline(pts, 5, kWhite);
        } else {  // circles and page dots
            // The radius follows the cell, less a 2-pixel margin: 30 for the circle, 14 for the
            // selected dot and 10 for the plain one.
            paint.FillCircle(c, static_cast<float>(cell.width) * 0.5f - 2, kWhite);
        }
    }
    return atlas;
}

void AddUiSprites(SpriteTable& table, TextureId atlas) {
    for (const UiSpriteCell& c : UiSpriteCells()) {
        table.AddFromAtlas(c.name, atlas, kUiAtlasSize, kUiAtlasSize, c.x, c.y, c.width, c.height);
    }
}

}  // namespace velmar
