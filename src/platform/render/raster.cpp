/*
 * Rasterises anti-aliased shapes into an image and computes repeating noise. Each shape method
 * passes Fill a bounding box and a signed distance function, negative inside the shape and
 * measured in pixels. Fill samples that distance at pixel centres, turns it into coverage and
 * hands it to BlendPixel, so later shapes composite over earlier ones and draw order matters. The
 * noise functions hold no state: TileFbm sums octaves of TileNoise, which interpolates hashed
 * lattice values whose coordinates wrap at the period.
 */
#include "platform/render/raster.hpp"

#include <algorithm>
#include <cmath>

namespace velmar {

// Source-over blending with non-premultiplied colour, hence the division by outA. Opaque red at
// coverage 0.5 over a fully transparent pixel stays full red with alpha 0.5, so edges gain no dark
// fringe.
void RasterCanvas::BlendPixel(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= m_Image.Width() || y >= m_Image.Height()) return;
    const float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    const Color dst = ToColor(m_Image.Get(x, y));
    const float outA = a + dst.a * (1.0f - a);
    if (outA <= 0.0f) return;
    const auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    m_Image.Set(x, y, ToRgba8({mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b), outA}));
}

// Coverage ramps across one pixel centred on the outline: distance -0.5 gives 1, 0 gives 0.5 and
// 0.5 gives 0. The box must enclose the shape, since pixels beyond its margin are not tested.
template <class Distance>
void RasterCanvas::Fill(float x0, float y0, float x1, float y1, Color color, Distance distance) {
    // The extra pixel keeps the soft edge; clamping to the image leaves an empty loop for shapes
    // wholly outside it.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - 1)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - 1)));
    const int ix1 = std::min(m_Image.Width() - 1, static_cast<int>(std::ceil(x1 + 1)));
    const int iy1 = std::min(m_Image.Height() - 1, static_cast<int>(std::ceil(y1 + 1)));
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            const float d = distance(Vec2{x + 0.5f, y + 0.5f});
            const float coverage = Clamp01(0.5f - d);
            if (coverage > 0.0f) BlendPixel(x, y, color, coverage);
        }
    }
}

void RasterCanvas::FillCircle(Vec2 c, float r, Color color) {
    Fill(c.x - r, c.y - r, c.x + r, c.y + r, color, [&](Vec2 p) { return (p - c).Length() - r; });
}

void RasterCanvas::FillSegment(Vec2 a, Vec2 b, float ra, float rb, Color color) {
    const float r = std::max(ra, rb);
    const Vec2 ba = b - a;
    // The floor avoids dividing by zero when a equals b; t is then 0 and a circle of radius ra is
    // drawn.
    const float len2 = std::max(ba.SqrLength(), 1e-8f);
    Fill(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
         color, [&](Vec2 p) {
             const float t = Clamp01(Dot(p - a, ba) / len2);
             return (p - (a + ba * t)).Length() - Lerp(ra, rb, t);
         });
}

void RasterCanvas::FillPolyline(std::span<const Vec2> pts, float radius, Color color) {
    if (pts.empty()) return;
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (Vec2 p : pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // One pass over the union, so overlapping joints do not darken a translucent stroke.
    Fill(x0 - radius, y0 - radius, x1 + radius, y1 + radius, color, [&](Vec2 p) {
        // Starting from the first point lets a single-point line draw a dot.
        float best = (p - pts[0]).Length();
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec2 ba = pts[i + 1] - pts[i];
            const float t = Clamp01(Dot(p - pts[i], ba) / std::max(ba.SqrLength(), 1e-8f));
            best = std::min(best, (p - (pts[i] + ba * t)).Length());
        }
        return best - radius;
    });
}

// Combines the distance to the nearest edge with an even-odd inside test, so winding direction
// does not matter.
void RasterCanvas::FillPolygon(std::span<const Vec2> pts, Color color) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (Vec2 p : pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    Fill(x0, y0, x1, y1, color, [&](Vec2 p) {
        float best = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vec2 a = pts[j], b = pts[i];
            const Vec2 ba = b - a;
            const float t = Clamp01(Dot(p - a, ba) / std::max(ba.SqrLength(), 1e-8f));
            best = std::min(best, (p - (a + ba * t)).Length());
            // The strict comparisons count a shared vertex once and skip horizontal edges, which
            // also keeps the divisor non-zero.
            if (((a.y > p.y) != (b.y > p.y)) && (p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x))
                inside = !inside;
        }
        return inside ? -best : best;
    });
}

void RasterCanvas::FillRect(float x0, float y0, float x1, float y1, Color color, float r) {
    const Vec2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    const Vec2 h{(x1 - x0) * 0.5f, (y1 - y0) * 0.5f};
    // Limits the corner radius to half the shorter side: a 20 by 10 rectangle asked for 8 gets 5.
    r = std::min({r, h.x, h.y});
    Fill(x0, y0, x1, y1, color, [&](Vec2 p) {
        // q is measured from the rectangle shrunk by r on each side; subtracting r at the end
        // grows it back with rounded corners.
        const Vec2 q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
        const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - r;
    });
}

// Overwrites pixels, alpha included, instead of blending.
void RasterCanvas::Clear(Color color) {
    const Rgba8 c = ToRgba8(color);
    for (int y = 0; y < m_Image.Height(); ++y)
        for (int x = 0; x < m_Image.Width(); ++x) m_Image.Set(x, y, c);
}

namespace {

float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    // Unsigned arithmetic wraps, so the same inputs repeat the same value. Only 24 bits are kept
    // because a float holds them exactly; the result spans 0 to 1 inclusive.
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The second remainder handles negatives: -1 with period 4 gives 3.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
    period = std::max(period, 1);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    // Smoothstep weights flatten the slope at lattice points, hiding creases between cells.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // With period 4, x = 3.5 blends columns 3 and 0, which joins the edges seamlessly.
    const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period), y0 = Wrap(iy, period),
              y1 = Wrap(iy + 1, period);
    const float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed),
                d = Hash(x1, y1, seed);
    return Lerp(Lerp(a, b, sx), Lerp(c, d, sx), sy);
}

// Needs at least one octave, because norm is the divisor. Three octaves give 0.5 + 0.25 + 0.125 =
// 0.875, and dividing by it keeps the result within 0 to 1.
float TileFbm(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += TileNoise(x, y, period, seed + static_cast<uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so every octave still repeats over the
        // caller's original period.
        period *= 2;
    }
    return sum / norm;
}

}  // namespace velmar
