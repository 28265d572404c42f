/*
 * Paints the far background pictures in software and supplies the table that places them in the
 * scene. GenerateBackdropLayer picks a painter by world; each painter fills the ground under a
 * ridge line first, then stands shapes on it by asking the same ridge for its height. Two things
 * keep the left and right edges matching: ridges made of whole sine periods, and shapes drawn
 * through Wrapped. BleedUp has to run last, because it works from the finished alpha. Variation
 * between shapes comes from sines of the loop counter, so the same arguments give the same
 * picture.
 */
#include "platform/render/backdrop_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/render/raster.hpp"

namespace velmar {
namespace {

constexpr float kTau = 6.28318530718f;

// Draws a shape three times, a picture's width apart, so that it wraps across the left and right edges.
void Wrapped(int width, const std::function<void(float dx)>& draw) {
    // In a 512 pixel picture, a shape centred at 508 loses its right part at the edge; the copy at
    // dx = -512 is centred at -4 and draws that part on the left.
    for (float dx : {-static_cast<float>(width), 0.0f, static_cast<float>(width)}) draw(dx);
}

// A ridge line made of whole sine periods across the picture (so it repeats), as a height in pixels from the
// picture's top: `base` plus waves of the given amplitudes (pixels) and cycles per picture.
struct Ridge {
    // Rows count downwards, so a smaller value is a higher ridge.
    float base;
    std::vector<std::array<float, 3>> waves;  // amplitude, cycles, phase
    // Phase is in turns, not radians, since it is multiplied by kTau together with the cycles. A
    // fractional cycle count would make the heights at x = 0 and x = width differ and show a step
    // at the seam.
    float At(float x, float width) const {
        float y = base;
        for (const auto& w : waves) y += w[0] * std::sin(kTau * (w[1] * x / width + w[2]));
        return y;
    }
};

// Fills everything below the ridge, shading from `top` at the ridge's highest point to `bottom` at the foot.
void FillBelow(Image& img, const Ridge& ridge, Color top, Color bottom) {
    const int w = img.Width(), h = img.Height();
    for (int x = 0; x < w; ++x) {
        const float r = ridge.At(static_cast<float>(x) + 0.5f, static_cast<float>(w));
        for (int y = 0; y < h; ++y) {
            const float fy = static_cast<float>(y) + 0.5f;
            // Softens the edge by how far the pixel's centre lies below the ridge. With r = 100.3,
            // row 99 gets 0, row 100 gets 0.7 and row 101 is fully covered.
            const float cover = std::clamp(fy - r + 0.5f, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            // The gradient is measured per column, from that column's own ridge height to the
            // bottom of the picture. The lower bound of 1 keeps the division valid where the ridge
            // reaches the bottom edge or dips below it.
            const float t = std::clamp((fy - r) / std::max(static_cast<float>(h) - r, 1.0f), 0.0f, 1.0f);
            Color c = Lerp(top, bottom, t);
            c.a = cover;
            const Rgba8 old = img.Get(x, y);
            // Only alpha is combined with what was there; the colour is replaced. Each painter
            // therefore calls this once, before it draws any shapes.
            const float a = c.a + (old.a / 255.0f) * (1.0f - c.a);
            img.Set(x, y, ToRgba8({c.r, c.g, c.b, std::min(a, 1.0f)}));
        }
    }
}

// Factors above 1 brighten. Alpha is left alone, so a shaded opaque colour stays opaque.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// `base` is the middle of the foot and `size` the height of the tower without its roof, which adds
// another 0.22 of it. `turn` is the angle of the first arm in radians.
void Windmill(RasterCanvas& c, Vec2 base, float size, float turn) {
    const Color tower{0.90f, 0.88f, 0.84f, 1}, sail{0.55f, 0.36f, 0.22f, 1};
    const std::array<Vec2, 4> body = {
        Vec2{base.x - size * 0.22f, base.y}, Vec2{base.x + size * 0.22f, base.y},
        Vec2{base.x + size * 0.12f, base.y - size}, Vec2{base.x - size * 0.12f, base.y - size}};
    c.FillPolygon(body, tower);
    c.FillPolygon(
        std::array<Vec2, 3>{Vec2{base.x - size * 0.18f, base.y - size},
                            Vec2{base.x + size * 0.18f, base.y - size}, Vec2{base.x, base.y - size * 1.22f}},
        Shade(tower, 0.7f));
    const Vec2 hub{base.x, base.y - size * 0.95f};
    for (int k = 0; k < 4; ++k) {
        const float a = turn + kTau * static_cast<float>(k) / 4.0f;
        const Vec2 d{std::cos(a), std::sin(a)};
        c.FillSegment(hub, hub + d * (size * 0.6f), size * 0.04f, sail);
        // {-d.y, d.x} is the arm's direction turned by a quarter, so the lighter sail lies beside
        // its arm, on the same side for all four.
        c.FillSegment(hub + d * (size * 0.18f) + Vec2{-d.y, d.x} * (size * 0.07f),
                      hub + d * (size * 0.58f) + Vec2{-d.y, d.x} * (size * 0.07f), size * 0.06f,
                      Shade(sail, 1.3f));
    }
}

// The trunk goes first so that the leaves cover its upper end. The last circle subtracts a
// negative x, which puts it on the right.
void Tree(RasterCanvas& c, Vec2 base, float size, Color leaves, Color trunk) {
    c.FillSegment(base, base - Vec2{0.0f, size * 0.6f}, size * 0.08f, size * 0.06f, trunk);
    c.FillCircle(base - Vec2{0.0f, size * 0.75f}, size * 0.36f, leaves);
    c.FillCircle(base - Vec2{size * 0.22f, size * 0.6f}, size * 0.26f, Shade(leaves, 0.92f));
    c.FillCircle(base - Vec2{-size * 0.22f, size * 0.62f}, size * 0.27f, Shade(leaves, 1.06f));
}

void Cypress(RasterCanvas& c, Vec2 base, float size, Color leaves) {
    c.FillSegment(base - Vec2{0.0f, size * 0.15f}, base - Vec2{0.0f, size}, size * 0.16f, size * 0.03f,
                  leaves);
}

// The capital sits on top of `height`, adding 0.3 of the width: a column of height 34 and width 6
// is 35.8 pixels tall.
void Column(RasterCanvas& c, Vec2 base, float height, float width, Color stone) {
    c.FillRect(base.x - width * 0.5f, base.y - height, base.x + width * 0.5f, base.y, stone);
    c.FillRect(base.x - width * 0.75f, base.y - height - width * 0.3f, base.x + width * 0.75f,
               base.y - height, Shade(stone, 0.9f));
    for (float f : {-0.25f, 0.0f, 0.25f})
        c.FillRect(base.x + width * f - 0.6f, base.y - height, base.x + width * f + 0.6f, base.y,
                   Shade(stone, 0.88f));
}

// Layer 0 is bare hills, layer 1 has windmills and trees, and any other number gives the near
// field.
Image Plains(int layer, int w, int h) {
    Image img(w, h);
    RasterCanvas c(img);
    const float fw = static_cast<float>(w);
    if (layer == 0) {
        FillBelow(img, {h * 0.45f, {{18, 2, 0.1f}, {9, 5, 0.4f}, {4, 11, 0.7f}}}, {0.66f, 0.74f, 0.86f, 1},
                  {0.72f, 0.80f, 0.88f, 1});
    } else if (layer == 1) {
        const Ridge ridge{h * 0.5f, {{22, 2, 0.3f}, {10, 3, 0.05f}, {4, 9, 0.6f}}};
        FillBelow(img, ridge, {0.50f, 0.66f, 0.44f, 1}, {0.42f, 0.56f, 0.38f, 1});
        for (float x : {0.12f, 0.47f, 0.81f}) {
            const float px = x * fw;
            Wrapped(w, [&](float dx) {
                // The height is taken at px, without dx, so all three copies stand level. The
                // extra 3 pixels sink the foot into the hill, and x * 5 gives the mills different
                // sail angles: 0.6, 2.35 and 4.05 radians.
                Windmill(c, {px + dx, ridge.At(px, fw) + 3.0f}, h * 0.15f, x * 5.0f);
            });
        }
        for (int k = 0; k < 9; ++k) {
            // Even spacing with a shift of at most 11 pixels. At 512 pixels the trees are about 57
            // apart, so neighbours never change places.
            const float px = (static_cast<float>(k) + 0.5f) / 9.0f * fw + 11.0f * std::sin(k * 2.3f);
            Wrapped(w, [&](float dx) {
                Tree(c, {px + dx, ridge.At(px, fw) + 4.0f}, h * 0.09f, {0.36f, 0.52f, 0.32f, 1},
                     {0.35f, 0.28f, 0.2f, 1});
            });
        }
    } else {
        const Ridge ridge{h * 0.62f, {{8, 3, 0.2f}, {4, 7, 0.5f}}};
        FillBelow(img, ridge, {0.42f, 0.58f, 0.30f, 1}, {0.34f, 0.48f, 0.26f, 1});
        // A fence along the field, and hay bales.
        for (int k = 0; k < 32; ++k) {
            // Half a step of margin at each end keeps the spacing even over the seam: at 512
            // pixels the last post is at 504 and the first at 8, 16 apart like the others.
            const float px = (static_cast<float>(k) + 0.5f) / 32.0f * fw;
            Wrapped(w, [&](float dx) {
                const float y = ridge.At(px, fw) + 2.0f;
                c.FillRect(px + dx - 1.5f, y - h * 0.07f, px + dx + 1.5f, y, {0.55f, 0.42f, 0.28f, 1});
            });
        }
        for (float x : {0.2f, 0.28f, 0.63f, 0.9f}) {
            const float px = x * fw;
            Wrapped(w, [&](float dx) {
                const float y = ridge.At(px, fw) - h * 0.03f;
                c.FillCircle({px + dx, y}, h * 0.05f, {0.86f, 0.72f, 0.38f, 1});
                c.FillCircle({px + dx, y}, h * 0.025f, {0.76f, 0.62f, 0.30f, 1});
            });
        }
    }
    return img;
}

Image Woods(int layer, int w, int h) {
    Image img(w, h);
    RasterCanvas c(img);
    const float fw = static_cast<float>(w);
    const std::array<Color, 3> leaves = {Color{0.46f, 0.60f, 0.58f, 1}, Color{0.27f, 0.43f, 0.31f, 1},
                                         Color{0.17f, 0.29f, 0.20f, 1}};
    // Clamped because the layer indexes the array; the choices below treat anything but 0 and 1 as
    // the nearest layer.
    const Color base = leaves[static_cast<size_t>(std::clamp(layer, 0, 2))];
    const Ridge ridge{h * (layer == 0 ? 0.5f : layer == 1 ? 0.58f : 0.7f), {{6, 4, 0.2f}, {3, 9, 0.6f}}};
    FillBelow(img, ridge, base, Shade(base, 0.85f));
    const int trees = layer == 0 ? 22 : layer == 1 ? 12 : 7;
    const float size = h * (layer == 0 ? 0.22f : layer == 1 ? 0.42f : 0.6f);
    for (int k = 0; k < trees; ++k) {
        const float px =
            (static_cast<float>(k) + 0.5f) / static_cast<float>(trees) * fw + 7.0f * std::sin(k * 1.7f);
        // The factor runs from 0.8 to 1.1, so in a 256 pixel high picture the nearest trees have
        // sizes between about 123 and 169.
        const float s = size * (0.8f + 0.3f * (0.5f + 0.5f * std::sin(k * 2.9f)));
        Wrapped(w, [&](float dx) {
            Tree(c, {px + dx, ridge.At(px, fw) + 6.0f}, s, Shade(base, 1.0f + 0.08f * std::sin(k * 1.3f)),
                 Shade(base, 0.6f));
        });
    }
    return img;
}

Image Olympia(int layer, int w, int h) {
    Image img(w, h);
    RasterCanvas c(img);
    const float fw = static_cast<float>(w);
    if (layer == 0) {
        // Mountains with snow on their peaks.
        const Ridge ridge{h * 0.42f, {{34, 2, 0.15f}, {16, 3, 0.55f}, {6, 8, 0.3f}}};
        FillBelow(img, ridge, {0.72f, 0.68f, 0.76f, 1}, {0.78f, 0.74f, 0.78f, 1});
        // Snow where the ridge rises above the snow line, reaching down a little way from the crest.
        const float snowLine = ridge.base - 8.0f;
        for (int x = 0; x < w; ++x) {
            const float r = ridge.At(x + 0.5f, fw);
            if (r >= snowLine) continue;
            // A crest 20 pixels above the snow line gets 0.7 * 20 + 2 = 16 pixels of snow, so
            // higher peaks carry deeper caps.
            const float depth = (snowLine - r) * 0.7f + 2.0f;
            // The rows are limited to the picture, and each pixel's own alpha is passed along so
            // that the snow follows the softened edge of the ridge.
            for (int y = std::max(0, static_cast<int>(r)); y < std::min(h, static_cast<int>(r + depth)); ++y)
                c.BlendPixel(x, y, {0.97f, 0.96f, 0.98f, 1}, img.Get(x, y).a / 255.0f);
        }
    } else if (layer == 1) {
        const Ridge ridge{h * 0.6f, {{14, 2, 0.4f}, {5, 5, 0.1f}}};
        FillBelow(img, ridge, {0.62f, 0.62f, 0.46f, 1}, {0.54f, 0.55f, 0.40f, 1});
        // A temple on the hill: steps, a colonnade and a pediment.
        const float px = 0.35f * fw, top = ridge.At(px, fw);
        // The temple is measured in fixed pixels and does not scale with the picture. The beam is
        // drawn after the columns and hides their capitals, which reach 1.8 pixels into it.
        Wrapped(w, [&](float dx) {
            const Color stone{0.90f, 0.86f, 0.78f, 1};
            c.FillRect(px + dx - 46, top - 6, px + dx + 46, top + 4, Shade(stone, 0.9f));
            for (int k = 0; k < 8; ++k) Column(c, {px + dx - 38 + k * 10.9f, top - 6}, 34, 6, stone);
            c.FillRect(px + dx - 44, top - 46, px + dx + 44, top - 40, stone);
            c.FillPolygon(std::array<Vec2, 3>{Vec2{px + dx - 46, top - 46}, Vec2{px + dx + 46, top - 46},
                                              Vec2{px + dx, top - 62}},
                          Shade(stone, 0.95f));
        });
    } else {
        const Ridge ridge{h * 0.72f, {{6, 3, 0.3f}, {3, 8, 0.1f}}};
        FillBelow(img, ridge, {0.50f, 0.55f, 0.34f, 1}, {0.44f, 0.48f, 0.30f, 1});
        for (int k = 0; k < 10; ++k) {
            const float px = (static_cast<float>(k) + 0.5f) / 10.0f * fw + 9.0f * std::sin(k * 2.1f);
            Wrapped(w, [&](float dx) {
                // Heights vary between 0.22 and 0.38 of the picture's height.
                Cypress(c, {px + dx, ridge.At(px, fw) + 3.0f}, h * (0.3f + 0.08f * std::sin(k * 1.9f)),
                        {0.20f, 0.33f, 0.20f, 1});
            });
        }
        for (float x : {0.22f, 0.7f}) {
            const float px = x * fw;
            Wrapped(w, [&](float dx) {
                Column(c, {px + dx, ridge.At(px, fw) + 2}, h * 0.34f, 11, {0.85f, 0.82f, 0.76f, 1});
            });
        }
    }
    return img;
}

// Clear pixels take the colour of the nearest drawn one below them, so filtering at the silhouette's edge
// blends towards the silhouette's own colour, not towards black.
void BleedUp(Image& img) {
    // Walks each column from the bottom up, carrying the last colour with alpha of at least 128.
    // Fainter pixels take that colour but keep their alpha, so the visible shape doesn't change.
    // Clear pixels with nothing drawn below them stay as they are.
    for (int x = 0; x < img.Width(); ++x) {
        Rgba8 carry{0, 0, 0, 0};
        bool have = false;
        for (int y = img.Height() - 1; y >= 0; --y) {
            Rgba8 p = img.Get(x, y);
            if (p.a >= 128) {
                carry = p;
                have = true;
            } else if (have) {
                img.Set(x, y, {carry.r, carry.g, carry.b, p.a});
            }
        }
    }
}

}  // namespace

// Each row is index, parallax, bottom, top, repeat; the index must be a layer the world's painter
// knows. Bands are stretched to these sizes: world 1's farthest is 560 by 100 units, so a 512 by
// 256 picture appears 2.8 times wider than drawn.
std::vector<BackdropLayer> BackdropLayersForWorld(int world) {
    switch (world) {
        case 2:
            return {{0, 0.10f, -40.0f, 70.0f, 520.0f},
                    {1, 0.25f, -20.0f, 34.0f, 220.0f},
                    {2, 0.45f, -14.0f, 20.0f, 130.0f}};
        case 3:
            return {{0, 0.08f, -40.0f, 110.0f, 700.0f},
                    {1, 0.22f, -20.0f, 34.0f, 260.0f},
                    {2, 0.42f, -14.0f, 18.0f, 140.0f}};
        default:
            return {{0, 0.10f, -40.0f, 60.0f, 560.0f},
                    {1, 0.26f, -22.0f, 30.0f, 240.0f},
                    {2, 0.48f, -14.0f, 14.0f, 120.0f}};
    }
}

// Sizes under 16 are raised to 16, so the result can be larger than requested. Unknown worlds fall
// back to Plains, matching the default in BackdropLayersForWorld.
Image GenerateBackdropLayer(int world, int layer, int width, int height) {
    width = std::max(width, 16);
    height = std::max(height, 16);
    Image img = world == 2   ? Woods(layer, width, height)
                : world == 3 ? Olympia(layer, width, height)
                             : Plains(layer, width, height);
    BleedUp(img);
    return img;
}

}  // namespace velmar
