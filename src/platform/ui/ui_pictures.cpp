/*
 * Paints twelve illustrations into one 1024-pixel atlas and registers each as a named sprite. A
 * table gives each picture's place in 256-pixel cells, and GenerateUiPictureAtlas repeats those
 * places in its own calls, so the two must be changed together. Most shapes are painted straight
 * into the atlas, while the hero is drawn on a small image first and then scaled in. Paint order
 * is depth order, since a later call covers or blends over an earlier one. AddUiPictures reads
 * only the table, so sprites can be registered before any pixels exist.
 */
#include "platform/ui/ui_pictures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/render/hero_figure.hpp"
#include "platform/render/raster.hpp"
#include "platform/ui/sprite_table.hpp"

namespace velmar {
namespace {

// Four cells fill kUiPictureAtlasSize. The painters use offsets made for 256, such as a centre at
// 128, so changing this number alone would move the cells without rescaling their pictures.
constexpr int kCell = 256;
constexpr float kTau = 6.28318530718f;

const Color kInk{0.13f, 0.10f, 0.14f, 1};
const Color kGrass{0.38f, 0.62f, 0.30f, 1};
const Color kDirt{0.50f, 0.36f, 0.24f, 1};
const Color kWood{0.62f, 0.44f, 0.26f, 1};
const Color kStone{0.62f, 0.60f, 0.58f, 1};
const Color kGold{1.0f, 0.85f, 0.30f, 1};
const Color kArrow{1.0f, 0.95f, 0.85f, 1};

// Where a picture sits in the atlas, in cells.
struct Place {
    const char* name;
    int col, row, cols = 1, rows = 1;
};
// GenerateUiPictureAtlas puts tip t at column t % 4 and row t / 4, so tip 6 lands at column 2, row
// 1, as listed here.
constexpr Place kPlaces[] = {
    {"art/tip0", 0, 0},       {"art/tip1", 1, 0},       {"art/tip2", 2, 0},
    {"art/tip3", 3, 0},       {"art/tip4", 0, 1},       {"art/tip5", 1, 1},
    {"art/tip6", 2, 1},       {"art/tip7", 3, 1},       {"art/story_field", 0, 2, 2, 1},
    {"art/story_cube", 2, 2}, {"art/story_hero", 3, 2}, {"art/story_burst", 0, 3},
};

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Copies `src` into `dst` at (x, y), scaled, blending over what is there (bilinear, clamped at the edges).
void Blit(Image& dst, const Image& src, float x, float y, float scale, bool mirror) {
    RasterCanvas canvas(dst);
    const int w = static_cast<int>(std::ceil(src.Width() * scale)),
              h = static_cast<int>(std::ceil(src.Height() * scale));
    const auto at = [&](int sx, int sy) {
        sx = std::clamp(sx, 0, src.Width() - 1);
        sy = std::clamp(sy, 0, src.Height() - 1);
        return ToColor(src.Get(sx, sy));
    };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Pixel centres are matched, not corners, hence the halves. At scale 2 the first
            // target pixel maps to 0.5 / 2 - 0.5 = -0.25.
            float u = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
            const float v = (static_cast<float>(j) + 0.5f) / scale - 0.5f;
            if (mirror) u = static_cast<float>(src.Width()) - 1.0f - u;
            // A floor, not a plain cast, because u and v can be negative: -0.25 must give -1 with
            // a fraction of 0.75, not 0 with a fraction of -0.25.
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            const float fu = u - static_cast<float>(u0), fv = v - static_cast<float>(v0);
            const Color c =
                Lerp(Lerp(at(u0, v0), at(u0 + 1, v0), fu), Lerp(at(u0, v0 + 1), at(u0 + 1, v0 + 1), fu), fv);
            // The sampled alpha is passed apart from the colour, which is made opaque, so that it
            // is counted once. The target position drops its fraction: 64.2 becomes 64.
            if (c.a > 0.0f)
                canvas.BlendPixel(static_cast<int>(x) + i, static_cast<int>(y) + j, {c.r, c.g, c.b, 1.0f},
                                  c.a);
        }
    }
}

// The hero in a sprite state's pose, `size` pixels tall or so, with his feet at `feet`.
void Hero(Image& img, Vec2 feet, std::string_view state, int frame, float scale, bool mirror = false) {
    for (const hero_art::StateArt& art : hero_art::HeroArt()) {
        if (art.name != state) continue;
        // The feet stand at (64, 118) on this image, and the same two numbers, times the scale,
        // are taken off `feet` for the Blit; change both together. A state that HeroArt does not
        // list draws nothing.
        Image figure(128, 128);
        RasterCanvas c(figure);
        // The modulo wraps a frame past the end back into the cycle; a state needs at least one
        // frame.
        hero_art::DrawFigure(c, {64.0f, 118.0f}, art.pose(frame % art.frames, art.frames));
        Blit(img, figure, feet.x - 64.0f * scale, feet.y - 118.0f * scale, scale, mirror);
        return;
    }
}

// A tip's card: a soft sky over a rounded frame, and the ground at `groundY` (pixels from the cell's top).
void Card(RasterCanvas& c, Vec2 o, float groundY) {
    for (int y = 0; y < kCell - 12; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(kCell);
        c.FillRect(o.x + 6, o.y + 6 + y, o.x + kCell - 6, o.y + 7 + y,
                   Lerp(Color{0.42f, 0.62f, 0.90f, 1}, Color{0.84f, 0.92f, 0.98f, 1}, t));
    }
    // Zero means no ground: tip 1 needs a drop beside its ledge and tip 3 looks down from above,
    // so both paint their own. Grass comes second because it overlaps the dirt's top.
    if (groundY > 0.0f) {
        c.FillRect(o.x + 6, o.y + groundY, o.x + kCell - 6, o.y + kCell - 6, kDirt);
        c.FillRect(o.x + 6, o.y + groundY, o.x + kCell - 6, o.y + groundY + 9, kGrass);
    }
}

// Dots along a jump's arc from `from`, up `height` and across `width` pixels.
void Arc(RasterCanvas& c, Vec2 from, float width, float height, Color color) {
    // Seventeen dots, both ends included. 4t(1 - t) is 0 at the ends and 1 halfway, so with a
    // height of 70 the middle dot sits 70 pixels above `from`.
    for (int k = 0; k <= 16; ++k) {
        const float t = static_cast<float>(k) / 16.0f;
        c.FillCircle({from.x + width * t, from.y - 4.0f * height * t * (1.0f - t)}, 3.0f, color);
    }
}

void Arrow(RasterCanvas& c, Vec2 from, Vec2 to, float width, Color color) {
    const Vec2 d = (to - from).Normalized(), n{-d.y, d.x};
    // The shaft stops two widths short of the tip and the head starts 2.6 widths back, so they
    // overlap without a gap: 18 and 23.4 pixels at width 9. Keep the ends more than two widths
    // apart, or the shaft would run backwards.
    c.FillSegment(from, to - d * (width * 2.0f), width * 0.5f, color);
    c.FillPolygon(std::array<Vec2, 3>{to, to - d * (width * 2.6f) + n * (width * 1.5f),
                                      to - d * (width * 2.6f) - n * (width * 1.5f)},
                  color);
}

void Star(RasterCanvas& c, Vec2 center, float r, Color color) {
    std::array<Vec2, 10> p;
    for (int k = 0; k < 10; ++k) {
        // Minus a quarter turn puts the first corner straight up, as y grows downwards. Corners
        // follow 36 degrees apart, tips and notches in turn; a star of 26 has its notches at 11.7.
        const float a = -kTau / 4.0f + kTau * static_cast<float>(k) / 10.0f;
        const float rr = k % 2 == 0 ? r : r * 0.45f;
        p[static_cast<size_t>(k)] = center + Vec2{std::cos(a), std::sin(a)} * rr;
    }
    c.FillPolygon(p, color);
}

void Tip(Image& img, int index, Vec2 o) {
    RasterCanvas c(img);
    const float g = 200.0f;  // ground line
    switch (index) {
        case 0:  // Hold jump to leap high, tap for a hop.
            Card(c, o, g);
            Arc(c, {o.x + 30, o.y + g - 8}, 190, 70, kArrow);
            Arc(c, {o.x + 30, o.y + g - 8}, 70, 24, Shade(kArrow, 0.85f));
            Hero(img, {o.x + 125, o.y + 150}, "JumpStraight", 0, 0.95f);
            break;
        case 1:  // Just ran off an edge? You can still jump for a moment.
            // No ground, so sky shows past the ledge's end at 110; the hero's feet, at 135, are
            // already over the drop.
            Card(c, o, 0);
            c.FillRect(o.x + 6, o.y + g, o.x + 110, o.y + kCell - 6, kDirt);
            c.FillRect(o.x + 6, o.y + g, o.x + 110, o.y + g + 9, kGrass);
            Arc(c, {o.x + 130, o.y + g - 14}, 110, 70, kArrow);
            Hero(img, {o.x + 135, o.y + g - 6}, "JumpSide", 0, 1.1f);
            break;
        case 2:  // Missed a ledge? Push toward the wall to catch it, then press up.
            Card(c, o, g + 30);
            c.FillRect(o.x + 150, o.y + 90, o.x + kCell - 6, o.y + g + 30, kStone);
            c.FillRect(o.x + 150, o.y + 90, o.x + kCell - 6, o.y + 99, kGrass);
            Hero(img, {o.x + 128, o.y + 190}, "LedgeHang", 0, 1.1f);
            Arrow(c, {o.x + 70, o.y + 150}, {o.x + 70, o.y + 70}, 9, kArrow);
            break;
        case 3: {  // At a crossroads the world turns around you; keep running.
            Card(c, o, 0);
            c.FillRect(o.x + 6, o.y + 6, o.x + kCell - 6, o.y + kCell - 6, Shade(kGrass, 1.1f));
            c.FillRect(o.x + 100, o.y + 6, o.x + 156, o.y + kCell - 6, kDirt);
            c.FillRect(o.x + 6, o.y + 100, o.x + kCell - 6, o.y + 156, kDirt);
            // A quarter turn drawn as a curved arrow around the crossing.
            std::vector<Vec2> curve;
            for (int k = 0; k <= 20; ++k) {
                // Runs from 0.55 to 0.75 of a turn, 198 to 270 degrees. With y downwards that is
                // clockwise on screen, from the left of the crossing to straight above it.
                const float a = kTau * (0.55f + 0.2f * static_cast<float>(k) / 20.0f);
                curve.push_back({o.x + 128 + 80 * std::cos(a), o.y + 128 + 80 * std::sin(a)});
            }
            c.FillPolyline(curve, 5.0f, kArrow);
            // The head carries on along the curve's last step, about 5 pixels, doubled. Starting
            // two points back makes about 20 pixels in total, just enough for a shaft that stops
            // 16 short.
            Arrow(c, curve[curve.size() - 3], curve.back() + (curve.back() - curve[curve.size() - 2]) * 2.0f,
                  8, kArrow);
            Hero(img, {o.x + 128, o.y + 150}, "Run", 1, 0.7f);
            break;
        }
        case 4:  // Hold down while running to slide under beams.
            Card(c, o, g);
            c.FillRect(o.x + 110, o.y + 108, o.x + kCell - 6, o.y + 132, kWood);
            c.FillRect(o.x + 110, o.y + 128, o.x + kCell - 6, o.y + 132, Shade(kWood, 0.6f));
            for (int k = 0; k < 3; ++k)
                c.FillSegment({o.x + 20, o.y + 150 + k * 14}, {o.x + 60, o.y + 150 + k * 14}, 2.5f, kArrow);
            Hero(img, {o.x + 100, o.y + g}, "Crouch", 0, 1.1f);
            break;
        case 5:  // Down + jump drops through wooden planks.
            Card(c, o, g + 20);
            c.FillRect(o.x + 40, o.y + 52, o.x + 216, o.y + 66, kWood);
            for (float x : {60.0f, 100.0f, 140.0f, 180.0f}) c.FillCircle({o.x + x, o.y + 59}, 2.0f, kInk);
            Hero(img, {o.x + 120, o.y + 206}, "FallStraight", 0, 0.95f);
            Arrow(c, {o.x + 210, o.y + 40}, {o.x + 210, o.y + 190}, 9, kArrow);
            break;
        case 6: {  // Continuing rewinds the clock to your checkpoint.
            Card(c, o, g);
            c.FillRect(o.x + 62, o.y + 90, o.x + 70, o.y + g, kWood);
            c.FillCircle({o.x + 66, o.y + 84}, 26, {1.0f, 0.86f, 0.35f, 0.35f});
            c.FillCircle({o.x + 66, o.y + 84}, 14, kGold);
            // A clock face with a hand turning back.
            const Vec2 clock{o.x + 170, o.y + 110};
            c.FillCircle(clock, 46, kInk);
            c.FillCircle(clock, 40, {0.97f, 0.95f, 0.9f, 1});
            c.FillSegment(clock, clock + Vec2{0, -30}, 3.5f, kInk);
            c.FillSegment(clock, clock + Vec2{-22, 8}, 3.5f, kInk);
            std::vector<Vec2> back;
            for (int k = 0; k <= 14; ++k) {
                // Falls from 0.05 to -0.25 of a turn, 18 to -90 degrees, so on screen it runs
                // anticlockwise. The radius of 56 keeps the line clear of the clock's rim at 46.
                const float a = kTau * (0.05f - 0.3f * static_cast<float>(k) / 14.0f);
                back.push_back(clock + Vec2{std::cos(a), std::sin(a)} * 56.0f);
            }
            c.FillPolyline(back, 4.0f, Color{0.9f, 0.3f, 0.2f, 1});
            Arrow(c, back[back.size() - 2], back.back() + (back.back() - back[back.size() - 2]) * 3.0f, 6,
                  Color{0.9f, 0.3f, 0.2f, 1});
            break;
        }
        default:  // 20 stars open the Woodlands, 40 open Olympia.
            Card(c, o, g);
            for (int k = 0; k < 3; ++k) Star(c, {o.x + 70 + k * 58.0f, o.y + 70}, 26, kGold);
            // A tree and a column: the worlds the stars open.
            c.FillRect(o.x + 70, o.y + 130, o.x + 80, o.y + g, Shade(kWood, 0.7f));
            c.FillCircle({o.x + 75, o.y + 128}, 28, Shade(kGrass, 0.8f));
            c.FillRect(o.x + 168, o.y + 118, o.x + 190, o.y + g, {0.92f, 0.9f, 0.86f, 1});
            c.FillRect(o.x + 160, o.y + 110, o.x + 198, o.y + 120, {0.85f, 0.82f, 0.78f, 1});
            break;
    }
}

void StoryField(Image& img, Vec2 o) {
    RasterCanvas c(img);
    const float w = 2.0f * kCell, h = kCell;
    for (int y = 0; y < kCell; ++y) {
        const float t = static_cast<float>(y) / h;
        // The factor passes 1 from row 214 on (214 / 256 * 1.2 = 1.003), but hills cover those
        // rows: the middle layer's top is at 190 or higher up.
        c.FillRect(o.x, o.y + y, o.x + w, o.y + y + 1,
                   Lerp(Color{0.16f, 0.13f, 0.32f, 1}, Color{0.95f, 0.60f, 0.38f, 1}, t * 1.2f));
    }
    // Fills each column down to the cell's bottom, so layers must be painted from far to near.
    // `base` is also added to the sine's angle, so that the layers start at different points of
    // the wave.
    const auto hills = [&](float base, float amp, float cycles, Color col) {
        for (int x = 0; x < static_cast<int>(w); ++x) {
            const float top = base + amp * std::sin(kTau * cycles * static_cast<float>(x) / w + base);
            c.FillRect(o.x + x, o.y + top, o.x + x + 1, o.y + h, col);
        }
    };
    hills(150, 12, 1.5f, {0.36f, 0.30f, 0.42f, 1});
    hills(180, 10, 2.5f, {0.22f, 0.30f, 0.26f, 1});
    hills(215, 6, 3.0f, {0.16f, 0.24f, 0.18f, 1});
    for (int k = 0; k < 40; ++k) {
        // Wrapped multiples scatter the dots without a random source, so the picture is the same
        // on each run. Dot 6 falls at 583.8 - 512 = 71.8 across. The wrap at 90 keeps the dots
        // above the hills.
        const float x = std::fmod(static_cast<float>(k) * 97.3f, w),
                    y = std::fmod(static_cast<float>(k) * 41.7f, 90.0f);
        c.FillCircle({o.x + x, o.y + y + 6}, 1.2f, {1, 1, 0.95f, 0.8f});
    }
}

void StoryCube(Image& img, Vec2 o) {
    RasterCanvas c(img);
    const Vec2 m{o.x + 128, o.y + 128};
    // Fifteen faint discs, radius 120 down to 64, add up inwards: a point near the rim gets one
    // layer, the middle gets fifteen, so the halo fades outwards.
    for (int r = 120; r > 60; r -= 4) c.FillCircle(m, static_cast<float>(r), {0.4f, 0.85f, 1.0f, 0.05f});
    // A stone cube seen from a corner: top, left and right faces, with glowing runes.
    const Vec2 top{m.x, m.y - 70}, left{m.x - 62, m.y - 36}, right{m.x + 62, m.y - 36}, mid{m.x, m.y},
        bl{m.x - 62, m.y + 36}, br{m.x + 62, m.y + 36}, bottom{m.x, m.y + 72};
    c.FillPolygon(std::array<Vec2, 4>{top, right, mid, left}, {0.62f, 0.66f, 0.74f, 1});
    c.FillPolygon(std::array<Vec2, 4>{left, mid, bottom, bl}, {0.42f, 0.46f, 0.54f, 1});
    c.FillPolygon(std::array<Vec2, 4>{mid, right, br, bottom}, {0.30f, 0.33f, 0.40f, 1});
    const Color rune{0.55f, 0.95f, 1.0f, 1};
    c.FillSegment(Lerp(left, mid, 0.3f) + Vec2{0, 20}, Lerp(left, mid, 0.7f) + Vec2{0, 30}, 3, rune);
    c.FillSegment(Lerp(left, mid, 0.5f) + Vec2{0, 10}, Lerp(left, mid, 0.5f) + Vec2{0, 52}, 3, rune);
    c.FillCircle(Lerp(mid, right, 0.5f) + Vec2{0, 34}, 12, rune);
    // Painting the right face's own colour over the disc leaves a ring; if that face's colour
    // changes, this one must follow.
    c.FillCircle(Lerp(mid, right, 0.5f) + Vec2{0, 34}, 7, {0.30f, 0.33f, 0.40f, 1});
    c.FillSegment(Lerp(top, mid, 0.2f), Lerp(top, mid, 0.8f), 3, rune);
}

void StoryBurst(Image& img, Vec2 o) {
    RasterCanvas c(img);
    const Vec2 m{o.x + 128, o.y + 128};
    for (int k = 0; k < 16; ++k) {
        const float a = kTau * static_cast<float>(k) / 16.0f;
        const Vec2 d{std::cos(a), std::sin(a)};
        c.FillSegment(m + d * 20.0f, m + d * (k % 2 ? 110.0f : 124.0f), 9.0f, 1.0f,
                      {1.0f, 0.96f, 0.75f, 0.55f});
    }
    for (int r = 100; r > 0; r -= 5) c.FillCircle(m, static_cast<float>(r), {1.0f, 0.98f, 0.85f, 0.08f});
}

}  // namespace

// Built on the first call and kept, so the reference stays valid. Cells become pixels here:
// "art/story_field" gets x 0, y 512, width 512, height 256.
const std::vector<UiSpriteCell>& UiPictureCells() {
    static const std::vector<UiSpriteCell> cells = [] {
        std::vector<UiSpriteCell> out;
        for (const Place& p : kPlaces)
            out.push_back({p.name, p.col * kCell, p.row * kCell, p.cols * kCell, p.rows * kCell});
        return out;
    }();
    return cells;
}

Image GenerateUiPictureAtlas() {
    Image img(kUiPictureAtlasSize, kUiPictureAtlasSize);
    for (int t = 0; t < 8; ++t)
        Tip(img, t, {static_cast<float>((t % 4) * kCell), static_cast<float>((t / 4) * kCell)});
    StoryField(img, {0, 2.0f * kCell});
    StoryCube(img, {2.0f * kCell, 2.0f * kCell});
    // At scale 2 the figure's image is 256 wide and fills the cell's width, 768 to 1024. Its last
    // 10 rows reach into the cell below, which has no picture in kPlaces.
    Hero(img, {3.5f * kCell, 3.0f * kCell - 10.0f}, "Run", 2, 2.0f);
    StoryBurst(img, {0, 3.0f * kCell});
    return img;
}

void AddUiPictures(SpriteTable& table, TextureId atlas) {
    for (const UiSpriteCell& c : UiPictureCells())
        table.AddFromAtlas(c.name, atlas, kUiPictureAtlasSize, kUiPictureAtlasSize, c.x, c.y, c.width,
                           c.height);
}

}  // namespace velmar
