/*
 * Computes textures, the hero's sprite atlas and the colour themes in code, without reading image
 * files. A level texture is a colour function run once per texel by Paint; most divide the texel
 * position by the size to get lattice coordinates for the noise, and some then draw details on top
 * through a RasterCanvas. The hero sheet packs the poses of HeroArt into a grid and records where
 * each clip starts. Themes refer to textures by name, so those names must be ones
 * GenerateLevelTexture knows.
 */
#include "platform/render/procedural_art.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/log.hpp"
#include "platform/render/hero_figure.hpp"
#include "platform/render/raster.hpp"

namespace velmar {
namespace {

using hero_art::kPi;

// ---- Level textures -------------------------------------------------------------------------------

Color Mix(Color a, Color b, float t) { return Lerp(a, b, Clamp01(t)); }
// Alpha is kept, so darkening does not make a colour more transparent. Nothing is clamped here.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

using TexelFn = std::function<Color(float u, float v)>;  // u, v in texels, wrapping at `size`

// Samples at texel centres, so for size 128 the function sees 0.5 to 127.5. Row 0 is the top, so v
// grows downwards.
Image Paint(int size, const TexelFn& fn) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.Set(x, y, ToRgba8(fn(x + 0.5f, y + 0.5f)));
    return img;
}

// Distances to the nearest and second-nearest of jittered points on a wrapping grid (cellular noise).
std::pair<float, float> Cells(float x, float y, int period, uint32_t seed, int* cellId) {
    // The point may lie nearer to a neighbouring cell's jittered point than to its own cell's, so
    // the cells around it are searched too.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float d1 = 1e9f, d2 = 1e9f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // Adding the period before the second modulo handles negative cells: -1 with period 6
            // becomes 5. The wrapped cell picks the jitter and the id, while the distance uses the
            // unwrapped one, so a point near the border sees its neighbour on the other side at
            // the right place.
            const int wx = ((cx % period) + period) % period, wy = ((cy % period) + period) % period;
            const float jx = TileNoise(wx * 7.31f + 0.5f, wy * 3.17f + 0.5f, 1 << 20, seed) * 0.8f + 0.1f;
            const float jy = TileNoise(wx * 5.13f + 0.5f, wy * 9.71f + 0.5f, 1 << 20, seed + 7) * 0.8f + 0.1f;
            const float d = Distance(Vec2{x, y}, Vec2{cx + jx, cy + jy});
            // A new nearest point pushes the old one down to second place; without that step d2
            // would be wrong whenever points arrive in falling order of distance.
            if (d < d1) {
                d2 = d1;
                d1 = d;
                if (cellId) *cellId = wx * 131 + wy * 17;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return {d1, d2};
}

Image Grass(int n) {
    Image img = Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 11);
        const float blades = TileNoise(u / s * 64, v / s * 16, 64, 12);
        // Stretching the noise around its middle raises the contrast, and Mix clamps the ends:
        // below about 0.08 the dark green is pure, above about 0.92 the light one.
        Color c = Mix({0.27f, 0.50f, 0.20f, 1}, {0.44f, 0.66f, 0.27f, 1}, f * 1.2f - 0.1f);
        // Highlights appear where the noise passes 0.6; a value of 0.8 blends in 40% of the pale
        // green.
        return Mix(c, {0.56f, 0.74f, 0.32f, 1}, (blades - 0.6f) * 2.0f);
    });
    RasterCanvas c(img);
    // A few small flowers.
    for (int i = 0; i < 6; ++i) {
        // Positions come from noise with fixed seeds, so the flowers land in the same spots on
        // each run. They scale with the texture, but the radius below stays in pixels.
        const float x = TileNoise(i * 3.3f, 1.7f, 1 << 20, 5) * n,
                    y = TileNoise(2.1f, i * 4.9f, 1 << 20, 6) * n;
        c.FillCircle({x, y}, 1.8f, i % 2 ? Color{1.0f, 0.95f, 0.6f, 1} : Color{0.98f, 0.98f, 1.0f, 1});
    }
    return img;
}

Image Dirt(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 21);
        float d1, d2;
        std::tie(d1, d2) = Cells(u / s * 10, v / s * 10, 10, 22, nullptr);
        Color c = Mix({0.46f, 0.32f, 0.20f, 1}, {0.62f, 0.45f, 0.29f, 1}, f * 1.3f - 0.15f);
        // The blend weight grows towards the pebble's centre: at distance 0.08 it is 0.9, and from
        // about 0.07 inwards it is clamped to 1. Distances are in cells, a tenth of the tile wide.
        if (d1 < 0.18f) c = Mix(c, {0.66f, 0.60f, 0.52f, 1}, (0.18f - d1) * 9.0f);  // pebbles
        return c;
    });
}

Image Stone(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        int id = 0;
        float d1, d2;
        std::tie(d1, d2) = Cells(u / s * 6, v / s * 6, 6, 31, &id);
        (void)d1;
        // The two distances are equal on the border between two stones, so a small difference
        // marks the joint.
        const float edge = d2 - d1;
        // One tone per stone, looked up by its cell id. As the id comes from the wrapped cell, a
        // stone cut by the tile's edge has the same tone on both sides.
        const float tone = TileNoise(static_cast<float>(id) * 0.37f, 0.5f, 1 << 20, 33);
        Color c = Mix({0.56f, 0.54f, 0.50f, 1}, {0.76f, 0.72f, 0.62f, 1}, tone);
        c = Mix(c, Shade(c, 0.75f), TileFbm(u / s * 16, v / s * 16, 16, 34) - 0.3f);
        // Fades from dark mortar at 0 to the full stone colour at 0.10; 0.05 is halfway.
        if (edge < 0.10f) c = Mix({0.20f, 0.18f, 0.17f, 1}, c, edge / 0.10f);
        return c;
    });
}

Image Wood(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float plank = 4.0f;  // planks per tile
        const float pv = v / s * plank;
        const int row = static_cast<int>(std::floor(pv));
        const float inRow = pv - static_cast<float>(row);
        // Both the offset and the seed depend on the row, so the grain does not run on from one
        // plank into the next.
        const float grain = TileFbm(u / s * 2 + row * 0.37f, pv * 6, 2, 41 + row);
        Color c = Mix({0.55f, 0.36f, 0.20f, 1}, {0.74f, 0.52f, 0.31f, 1}, grain);
        // The grain value shifts the phase of the stripes and so bends them. The weight runs from
        // -0.3 to 0.7, and its negative part leaves the wood unshaded.
        c = Mix(c, Shade(c, 0.8f), std::sin((u / s * 6 + grain * 3) * 2 * kPi) * 0.5f + 0.2f);
        if (inRow < 0.06f || inRow > 0.94f) c = Shade(c, 0.45f);
        // Nails at the plank ends.
        const float ux = std::fmod(u + (row % 2) * s * 0.5f, s);
        // `inRow` is turned back into texels so that the nail comes out round. Odd rows are
        // shifted by half a tile: at size 128 their nail sits at u = 70 instead of 6.
        if (Distance(Vec2{ux, inRow * s / plank}, Vec2{6, s / plank * 0.5f}) < 1.8f)
            c = {0.25f, 0.22f, 0.2f, 1};
        return c;
    });
}

Image Bark(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 4, v / s * 4, 4, 51);
        // The folded sine touches zero about ten times across the tile, giving narrow dark grooves
        // between broad ridges; the noise makes them wander.
        const float ridges = std::fabs(std::sin((u / s * 10 + f * 1.5f) * kPi));
        return Mix({0.22f, 0.15f, 0.10f, 1}, {0.45f, 0.32f, 0.22f, 1}, ridges * 0.8f + f * 0.3f);
    });
}

Image Moss(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 61);
        const float spots = TileNoise(u / s * 32, v / s * 32, 32, 62);
        Color c = Mix({0.16f, 0.36f, 0.16f, 1}, {0.34f, 0.55f, 0.22f, 1}, f * 1.3f - 0.1f);
        return Mix(c, {0.55f, 0.70f, 0.30f, 1}, (spots - 0.75f) * 3.0f);
    });
}

Image Marble(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 4, v / s * 4, 4, 71, 5);
        // The high power leaves a thin line where the sine is near zero: 0.1 gives about 0.43,
        // while 0.5 gives 0.004. The diagonal adds whole turns across the tile, so veins meet at
        // its edges.
        const float vein = std::pow(1.0f - std::fabs(std::sin((u / s + v / s + f * 1.6f) * 2 * kPi)), 8.0f);
        Color c = Mix({0.80f, 0.77f, 0.72f, 1}, {0.90f, 0.88f, 0.85f, 1}, f);
        c = Mix(c, {0.62f, 0.60f, 0.62f, 1}, vein * 0.8f);
        // Large blocks with fine joints.
        const float bu = std::fmod(u + s * 0.25f, s * 0.5f), bv = std::fmod(v + s * 0.25f, s * 0.5f);
        // The quarter-tile shift keeps the joints off the tile's edges: at size 128 they fall at
        // 32 and 96.
        if (bu < 1.2f || bv < 1.2f) c = Shade(c, 0.8f);
        return c;
    });
}

Image Bronze(int n) {
    Image img = Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 81);
        Color c = Mix({0.55f, 0.35f, 0.16f, 1}, {0.80f, 0.58f, 0.28f, 1}, f);
        const float patina = TileFbm(u / s * 4, v / s * 4, 4, 82);
        // Green shows only where this second, coarser noise exceeds 0.62, which leaves it in
        // patches.
        return Mix(c, {0.35f, 0.60f, 0.50f, 1}, (patina - 0.62f) * 2.5f);
    });
    RasterCanvas c(img);
    const float s = static_cast<float>(n);
    // Rivets stand half a tile apart, so the spacing stays even when the texture repeats. The
    // smaller bright circle sits up and to the left, as if lit from there.
    for (float x : {s * 0.125f, s * 0.625f})
        for (float y : {s * 0.125f, s * 0.625f}) {
            c.FillCircle({x, y}, 3.2f, {0.35f, 0.22f, 0.10f, 1});
            c.FillCircle({x - 0.8f, y - 0.8f}, 1.6f, {0.95f, 0.80f, 0.50f, 1});
        }
    return img;
}

// A finish flag's cloth: four by four squares, with a faint weave.
Image Checker(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        // Squares centred on the tile's edges, so the wrap falls inside a square, not on a border.
        const int cx = static_cast<int>(u / s * 4.0f + 0.5f), cy = static_cast<int>(v / s * 4.0f + 0.5f);
        // Taken from the light squares and added to the dark ones, so the weave softens the
        // contrast in both.
        const float weave = TileNoise(u / s * 32, v / s * 32, 32, 91) * 0.08f;
        return (cx + cy) % 2 == 0 ? Color{0.96f - weave, 0.96f - weave, 0.94f - weave, 1}
                                  : Color{0.10f + weave, 0.10f + weave, 0.12f + weave, 1};
    });
}

}  // namespace

// Built once on first use, in HeroArt's order, which is also the order of the clips in the
// generated sheet.
const std::vector<std::string>& HeroSpriteStates() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const hero_art::StateArt& a : hero_art::HeroArt()) n.push_back(a.name);
        return n;
    }();
    return names;
}

SpriteSheet GenerateHeroSpriteSheet() {
    const std::vector<hero_art::StateArt> art = hero_art::HeroArt();
    SpriteSheet sheet;
    sheet.cellSize = 128;
    sheet.columns = 8;
    sheet.pixelsPerUnit = 46.0f;
    const float groundLine = 10.0f;  // pixels from the bottom of the cell to the soles
    // The pivot is measured from the bottom of the cell while the canvas counts rows from the top,
    // so the soles are drawn at 128 - 10 = 118. Both use `groundLine`; changing one alone would
    // make the hero float or sink.
    sheet.pivot = {0.5f, groundLine / static_cast<float>(sheet.cellSize)};
    int total = 0;
    for (const hero_art::StateArt& a : art) total += a.frames;
    // Rounds up so that a part-filled last row still gets space: 17 frames in 8 columns need 3
    // rows.
    const int rows = (total + sheet.columns - 1) / sheet.columns;
    sheet.atlas = Image(sheet.columns * sheet.cellSize, rows * sheet.cellSize);
    int frame = 0;
    for (const hero_art::StateArt& a : art) {
        // `frame` runs on across clips, so at this point it is the index of the clip's first
        // frame. Frame 10, for example, goes to column 2, row 1, at pixel (256, 128).
        sheet.clips.push_back({a.name, frame, a.frames, a.fps, a.loop});
        for (int k = 0; k < a.frames; ++k, ++frame) {
            // Each frame is drawn into a cell of its own: a pose that overflows is cut at its own border
            // (which the sheet test catches) instead of painting into a neighbouring frame.
            Image cell(sheet.cellSize, sheet.cellSize);
            RasterCanvas canvas(cell);
            hero_art::DrawFigure(canvas, {sheet.cellSize * 0.5f, sheet.cellSize - groundLine},
                                 a.pose(k, a.frames));
            sheet.atlas.Blit(cell, (frame % sheet.columns) * sheet.cellSize,
                             (frame / sheet.columns) * sheet.cellSize);
        }
    }
    return sheet;
}

// Keep this list in step with the comparisons in GenerateLevelTexture: a name added only here
// would be logged as unknown and yield an empty image.
const std::vector<std::string>& LevelTextureNames() {
    static const std::vector<std::string> names = {"grass", "dirt",   "stone",  "wood",   "bark",
                                                   "moss",  "marble", "bronze", "checker"};
    return names;
}

Image GenerateLevelTexture(std::string_view name, int size) {
    size = std::max(size, 8);
    if (name == "grass") return Grass(size);
    if (name == "dirt") return Dirt(size);
    if (name == "stone") return Stone(size);
    if (name == "wood") return Wood(size);
    if (name == "bark") return Bark(size);
    if (name == "moss") return Moss(size);
    if (name == "marble") return Marble(size);
    if (name == "bronze") return Bronze(size);
    if (name == "checker") return Checker(size);
    Log::Error("Unknown level texture '" + std::string(name) + "'");
    return {};
}

WorldTheme ThemeForWorld(int world) {
    WorldTheme t;
    // An unlisted number such as 7 is stored as 1 and also reaches the default case below, so
    // number, backdrop and colours describe the same world.
    t.world = world >= 1 && world <= 3 ? world : 1;
    t.backdrop = BackdropLayersForWorld(t.world);
    switch (world) {
        case 2:
            t.name = "Woodlands";
            t.environment.skyTop = {0.24f, 0.47f, 0.56f, 1};
            t.environment.skyHorizon = {0.74f, 0.86f, 0.76f, 1};
            t.environment.fogColor = {0.66f, 0.80f, 0.70f, 1};
            t.environment.sceneryColor = {0.27f, 0.42f, 0.31f, 1};
            t.environment.ambientSky = {0.46f, 0.56f, 0.50f, 1};
            t.environment.ambientGround = {0.24f, 0.24f, 0.18f, 1};
            t.sun.color = {1.0f, 0.92f, 0.78f, 1};
            t.sun.intensity = 0.7f;
            // The order is side texture, top texture, tint, lip: dirt sides, with moss on top
            // reaching 0.35 units down. Where both textures are the same, the lip is 0.
            t.ground = {"dirt", "moss", {0.85f, 0.80f, 0.78f, 1}, 0.35f};
            t.wall = {"bark", "moss", {1, 1, 1, 1}, 0.2f};
            t.platform = {"wood", "wood", {0.85f, 0.75f, 0.65f, 1}, 0.0f};
            t.accent = {0.55f, 0.75f, 0.35f, 1};
            t.hazard = {0.75f, 0.20f, 0.15f, 1};
            t.water = {0.20f, 0.50f, 0.55f, 0.6f};
            break;
        case 3:
            t.name = "Olympia";
            t.environment.skyTop = {0.30f, 0.50f, 0.86f, 1};
            t.environment.skyHorizon = {0.99f, 0.90f, 0.78f, 1};
            t.environment.fogColor = {0.96f, 0.90f, 0.82f, 1};
            t.environment.sceneryColor = {0.58f, 0.59f, 0.44f, 1};
            t.environment.ambientSky = {0.50f, 0.50f, 0.56f, 1};
            t.environment.ambientGround = {0.34f, 0.30f, 0.26f, 1};
            t.sun.color = {1.0f, 0.93f, 0.80f, 1};
            t.sun.intensity = 0.72f;
            t.ground = {"marble", "marble", {0.96f, 0.94f, 0.92f, 1}, 0.0f};
            t.wall = {"marble", "marble", {0.92f, 0.90f, 0.90f, 1}, 0.0f};
            t.platform = {"bronze", "bronze", {1, 1, 1, 1}, 0.0f};
            t.accent = {0.95f, 0.75f, 0.25f, 1};
            t.hazard = {0.85f, 0.30f, 0.10f, 1};
            t.water = {0.25f, 0.55f, 0.80f, 0.6f};
            break;
        default:
            t.name = "Cross Plains";
            t.environment.skyTop = {0.38f, 0.62f, 0.93f, 1};
            t.environment.skyHorizon = {0.86f, 0.92f, 0.97f, 1};
            t.environment.fogColor = {0.84f, 0.90f, 0.96f, 1};
            t.environment.sceneryColor = {0.45f, 0.60f, 0.41f, 1};
            t.environment.ambientSky = {0.50f, 0.54f, 0.62f, 1};
            t.environment.ambientGround = {0.32f, 0.28f, 0.22f, 1};
            t.sun.color = {1.0f, 0.95f, 0.84f, 1};
            t.sun.intensity = 0.72f;
            t.ground = {"dirt", "grass", {1, 1, 1, 1}, 0.4f};
            t.wall = {"stone", "grass", {1, 1, 1, 1}, 0.15f};
            t.platform = {"wood", "wood", {1, 1, 1, 1}, 0.0f};
            t.accent = {0.93f, 0.78f, 0.35f, 1};
            t.hazard = {0.80f, 0.22f, 0.18f, 1};
            t.water = {0.25f, 0.55f, 0.85f, 0.6f};
            break;
    }
    return t;
}

}  // namespace velmar
