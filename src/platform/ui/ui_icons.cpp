/*
 * Paints six icons into one atlas image and registers them as named sprites. UiIconCells is the
 * shared table: GenerateUiIconAtlas reads it to decide where to draw, and AddUiIcons reads it to
 * cut the sprites, so both agree on names and positions. Each draw function gets its cell's
 * top-left corner and centre, and places its shapes relative to them in pixels, with y growing
 * downwards.
 */
#include "platform/ui/ui_icons.hpp"

#include <cmath>

#include "platform/render/raster.hpp"
#include "platform/ui/sprite_table.hpp"

namespace velmar {
namespace {

constexpr float kPi = 3.14159265358979f;
// Three cells in a row take 240 pixels, which fits the atlas width of 256. The positions in
// UiIconCells are written as plain numbers, so a new cell size means changing them too.
constexpr int kCell = 80;
const Color kWhite{1, 1, 1, 1};

// Points on an ellipse around `c`, from angle a0 to a1 (radians, y down), `n` segments.
std::vector<Vec2> Arc(Vec2 c, float rx, float ry, float a0, float a1, int n = 40) {
    std::vector<Vec2> p;
    // Runs to n inclusive: n segments need n + 1 points, and both end angles are hit.
    for (int i = 0; i <= n; ++i) {
        // With y down, growing angles turn clockwise on screen: half of pi is the bottom and 1.5
        // pi the top.
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return p;
}

void Ring(RasterCanvas& paint, Vec2 c, float radius, float width, Color color) {
    // The full turn repeats the first point at the end, which closes the ring.
    const std::vector<Vec2> p = Arc(c, radius, radius, 0, 2 * kPi, 48);
    paint.FillPolyline(p, width * 0.5f, color);
}

// A tile of the icon's colour, a little inside its cell.
void Tile(RasterCanvas& paint, float x0, float y0, Color color) {
    // Four pixels free on each side make a tile of 72 and leave a gap of 8 between neighbouring
    // tiles.
    paint.FillRect(x0 + 4, y0 + 4, x0 + kCell - 4, y0 + kCell - 4, color, 18);
}

void DrawPhotos(RasterCanvas& paint, float x0, float y0, Vec2 c) {
    Tile(paint, x0, y0, Color{0.80f, 0.20f, 0.52f, 1});
    const float h = 22;
    // A square of 44 with its corners cut by 8; the first point is repeated last to close the
    // outline.
    const std::vector<Vec2> frame = {{c.x - h, c.y - h + 8}, {c.x - h, c.y + h - 8}, {c.x - h + 8, c.y + h},
                                     {c.x + h - 8, c.y + h}, {c.x + h, c.y + h - 8}, {c.x + h, c.y - h + 8},
                                     {c.x + h - 8, c.y - h}, {c.x - h + 8, c.y - h}, {c.x - h, c.y - h + 8}};
    paint.FillPolyline(frame, 2.8f, kWhite);
    Ring(paint, c, 10, 5.5f, kWhite);
    paint.FillCircle({c.x + 13, c.y - 13}, 3.2f, kWhite);
}

void DrawSocial(RasterCanvas& paint, float x0, float y0, Vec2 c) {
    Tile(paint, x0, y0, Color{0.23f, 0.36f, 0.66f, 1});
    // A lower-case "f".
    paint.FillSegment({c.x + 2, c.y - 6}, {c.x + 2, c.y + 30}, 5.5f, kWhite);
    // Starts at c.x + 2, straight above the stem, and ends just past its top at about c.y - 24,
    // where the short bar below carries on.
    const std::vector<Vec2> hook = Arc({c.x + 14, c.y - 12}, 12, 12, kPi, 1.55f * kPi, 16);
    paint.FillPolyline(hook, 5.5f, kWhite);
    paint.FillSegment({c.x + 14, c.y - 24}, {c.x + 20, c.y - 24}, 5.5f, kWhite);
    paint.FillSegment({c.x - 10, c.y + 2}, {c.x + 15, c.y + 2}, 4.5f, kWhite);
}

void DrawCommunity(RasterCanvas& paint, float x0, float y0, Vec2 c) {
    // Kept in a variable because the eyes and the mouth are painted in it too, so they look like
    // holes in the white face.
    const Color tile{0.35f, 0.40f, 0.93f, 1};
    Tile(paint, x0, y0, tile);
    // A round chat face: a wide head with two eyes and a smile.
    paint.FillRect(c.x - 24, c.y - 15, c.x + 24, c.y + 17, kWhite, 14);
    paint.FillCircle({c.x - 16, c.y + 14}, 8, kWhite);
    paint.FillCircle({c.x + 16, c.y + 14}, 8, kWhite);
    paint.FillCircle({c.x - 9, c.y + 1}, 5, tile);
    paint.FillCircle({c.x + 9, c.y + 1}, 5, tile);
    // This is the lower part of the ellipse: the middle sits at c.y + 10 and both ends rise to
    // about c.y + 7.5, which makes the smile.
    const std::vector<Vec2> smile = Arc({c.x, c.y + 4}, 9, 6, 0.2f * kPi, 0.8f * kPi, 10);
    paint.FillPolyline(smile, 1.8f, tile);
}

void DrawVideos(RasterCanvas& paint, float x0, float y0, Vec2 c) {
    const Color red{0.90f, 0.12f, 0.12f, 1};
    // Inset by 16 at top and bottom instead of 4, giving a wide 72 by 48 plate in place of the
    // square tile.
    paint.FillRect(x0 + 4, y0 + 16, x0 + kCell - 4, y0 + kCell - 16, red, 14);
    const std::vector<Vec2> play = {{c.x - 9, c.y - 13}, {c.x + 14, c.y}, {c.x - 9, c.y + 13}};
    paint.FillPolygon(play, kWhite);
}

void DrawWeb(RasterCanvas& paint, float x0, float y0, Vec2 c) {
    Tile(paint, x0, y0, Color{0.10f, 0.55f, 0.62f, 1});
    const float r = 25;
    Ring(paint, c, r, 4, kWhite);
    // An ellipse as tall as the ring but 22 wide; together with the upright line it gives the
    // globe's meridians.
    paint.FillPolyline(Arc(c, 11, r, 0, 2 * kPi, 40), 1.8f, kWhite);
    paint.FillSegment({c.x, c.y - r}, {c.x, c.y + r}, 1.8f, kWhite);
    paint.FillSegment({c.x - r, c.y}, {c.x + r, c.y}, 1.8f, kWhite);
    // The centre lies 34 above the globe's, so this lower arc of the circle sags to c.y - 13 and
    // its ends stay inside the ring. The next line mirrors it below the equator.
    paint.FillPolyline(Arc({c.x, c.y - 34}, 21, 21, 0.28f * kPi, 0.72f * kPi, 12), 1.8f, kWhite);
    paint.FillPolyline(Arc({c.x, c.y + 34}, 21, 21, 1.28f * kPi, 1.72f * kPi, 12), 1.8f, kWhite);
}

void DrawStore(RasterCanvas& paint, float x0, float y0, Vec2 c) {
    const Color tile{0.13f, 0.60f, 0.33f, 1};
    Tile(paint, x0, y0, tile);
    // A shopping bag with a play sign on it.
    paint.FillPolyline(Arc({c.x, c.y - 10}, 10, 11, kPi, 2 * kPi, 16), 3.2f, kWhite);
    // The top edge is at c.y - 10, the height at which both ends of the handle's arc stop, so bag
    // and handle join.
    paint.FillRect(c.x - 21, c.y - 10, c.x + 21, c.y + 24, kWhite, 4);
    // Centred at c.y + 7, the middle height of the bag rather than of the cell.
    const std::vector<Vec2> play = {{c.x - 6, c.y - 1}, {c.x + 9, c.y + 7}, {c.x - 6, c.y + 15}};
    paint.FillPolygon(play, tile);
}

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::vector<UiSpriteCell>& UiIconCells() {
    static const std::vector<UiSpriteCell> cells = {
        {"ui/icon_photos", 0, 0, kCell, kCell},       {"ui/icon_social", 80, 0, kCell, kCell},
        {"ui/icon_community", 160, 0, kCell, kCell},  {"ui/icon_videos", 0, 80, kCell, kCell},
        {"ui/icon_web", 80, 80, kCell, kCell},        {"ui/icon_store", 160, 80, kCell, kCell},
    };
    return cells;
}

Image GenerateUiIconAtlas() {
    Image atlas(kUiIconAtlasSize, kUiIconAtlasSize);
    RasterCanvas paint(atlas);
    for (const UiSpriteCell& cell : UiIconCells()) {
        const float x0 = static_cast<float>(cell.x), y0 = static_cast<float>(cell.y);
        // The cell at 80, 80 has its centre at 120, 120.
        const Vec2 c{x0 + kCell * 0.5f, y0 + kCell * 0.5f};
        const std::string& n = cell.name;
        // The names must match the table exactly. A new icon needs a table entry and a branch
        // here; with the entry alone its cell stays unpainted.
        if (n == "ui/icon_photos") DrawPhotos(paint, x0, y0, c);
        if (n == "ui/icon_social") DrawSocial(paint, x0, y0, c);
        if (n == "ui/icon_community") DrawCommunity(paint, x0, y0, c);
        if (n == "ui/icon_videos") DrawVideos(paint, x0, y0, c);
        if (n == "ui/icon_web") DrawWeb(paint, x0, y0, c);
        if (n == "ui/icon_store") DrawStore(paint, x0, y0, c);
    }
    return atlas;
}

// The cells are cut for the layout and size that GenerateUiIconAtlas produces, so the texture must
// come from that image.
void AddUiIcons(SpriteTable& table, TextureId atlas) {
    for (const UiSpriteCell& c : UiIconCells()) {
        table.AddFromAtlas(c.name, atlas, kUiIconAtlasSize, kUiIconAtlasSize, c.x, c.y, c.width, c.height);
    }
}

}  // namespace velmar
