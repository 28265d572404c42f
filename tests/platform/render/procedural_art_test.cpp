#include "platform/render/procedural_art.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/log.hpp"

namespace velmar {
namespace {

// Every frame keeps this many empty pixels along each border of its cell: nothing is cut off, and the atlas
// sampled at a quarter of its size (the hero seen small, through its mip levels) never blends in a
// neighbouring frame.
constexpr int kCellMargin = 4;

struct Extent {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    void Add(int x, int y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

// Opaque pixels in one frame of the sheet and their bounding box, and the box of every pixel drawn at all.
struct Coverage : Extent {
    int opaque = 0;
    Extent inked;
};

Coverage FrameCoverage(const SpriteSheet& sheet, int frame) {
    Coverage c;
    const int x0 = (frame % sheet.columns) * sheet.cellSize, y0 = (frame / sheet.columns) * sheet.cellSize;
    for (int y = 0; y < sheet.cellSize; ++y)
        for (int x = 0; x < sheet.cellSize; ++x) {
            const uint8_t a = sheet.atlas.Get(x0 + x, y0 + y).a;
            if (a > 0) c.inked.Add(x, y);
            if (a > 128) {
                ++c.opaque;
                c.Add(x, y);
            }
        }
    return c;
}

TEST(ProceduralArt, HeroSheetHasEveryStateWithDrawnFramesInsideTheirCells) {
    const SpriteSheet sheet = GenerateHeroSpriteSheet();
    sheet.atlas.WritePng(::testing::TempDir() + "hero_sheet.png");
    const char* required[] = {"Idle",       "Run",
                              "Dangling",   "JumpStraight",
                              "JumpSide",   "FallUpStraight",
                              "FallUpSide", "FallStraight",
                              "FallSide",   "Crouch",
                              "CrouchIdle", "Sprint",
                              "BrakeRun",   "WallRun",
                              "LedgeHang",  "LedgeHangSideReach",
                              "WallSlide",  "Climb",
                              "ClimbIdle",  "Zipline",
                              "Skateline",  "Swim",
                              "SwimIdle",   "Death",
                              "Throw",      "Slide",
                              "Dash",       "DoubleJump",
                              "Jetpack"};
    for (const char* name : required) {
        const SpriteClipInfo* clip = sheet.Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GE(clip->frameCount, 2) << name;
        std::set<int> sizes;
        for (int k = 0; k < clip->frameCount; ++k) {
            const Coverage c = FrameCoverage(sheet, clip->firstFrame + k);
            // A figure, not a speck or a filled cell, and inside its cell's margin on all four sides.
            EXPECT_GT(c.opaque, 1200) << name << " frame " << k;
            EXPECT_LT(c.opaque, sheet.cellSize * sheet.cellSize / 3) << name << " frame " << k;
            EXPECT_GE(c.inked.minX, kCellMargin) << name << " frame " << k;
            EXPECT_LT(c.inked.maxX, sheet.cellSize - kCellMargin) << name << " frame " << k;
            EXPECT_GE(c.inked.minY, kCellMargin) << name << " frame " << k;
            EXPECT_LT(c.inked.maxY, sheet.cellSize - kCellMargin) << name << " frame " << k;
            sizes.insert(c.opaque);
        }
        if (clip->frameCount > 1) {
            EXPECT_GT(sizes.size(), 1u) << name << ": frames should differ";
        }
    }
    EXPECT_EQ(HeroSpriteStates().size(), std::size(required));
}

TEST(ProceduralArt, StandingFramesHaveTheirFeetOnThePivot) {
    const SpriteSheet sheet = GenerateHeroSpriteSheet();
    // The pivot is measured up from the bottom of the cell while image rows run down, hence the
    // subtraction. With a cell of 128 and a pivot at 0.1, 12.8 rounds to 13 and the ground is row
    // 115.
    const int groundRow = sheet.cellSize - static_cast<int>(sheet.pivot.y * sheet.cellSize + 0.5f);
    for (const char* name : {"Idle", "Run", "Crouch", "CrouchIdle", "Sprint", "BrakeRun"}) {
        const SpriteClipInfo* clip = sheet.Find(name);
        ASSERT_NE(clip, nullptr);
        const Coverage c = FrameCoverage(sheet, clip->firstFrame);
        EXPECT_NEAR(c.maxY, groundRow, 3) << name;
        // Standing figures reach most of the way up (about 2 world units).
        if (std::string(name) == "Idle") {
            EXPECT_GT((c.maxY - c.minY) / sheet.pixelsPerUnit, 1.8f);
        }
    }
}

TEST(ProceduralArt, LevelTexturesTileSeamlesslyAndUnknownNamesAreErrors) {
    for (const std::string& name : LevelTextureNames()) {
        const Image img = GenerateLevelTexture(name, 64);
        ASSERT_EQ(img.Width(), 64) << name;
        // The step across the wrap (last column to first, last row to first) is no larger than the steps
        // between neighbours inside: the texture repeats without a visible seam.
        const auto step = [&](int x0, int y0, int x1, int y1) {
            // Sum of the channel differences, from 0 to 765. The channels are promoted to int
            // before the subtraction, so a negative difference does not wrap.
            const Rgba8 a = img.Get(x0, y0), b = img.Get(x1, y1);
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        };
        double seam = 0, inside = 0;
        // Each i adds two wrap steps and 2 * 63 inner steps, which gives the divisors below: 128
        // for the seam and 128 * 63 for the inside.
        for (int i = 0; i < 64; ++i) {
            seam += step(63, i, 0, i) + step(i, 63, i, 0);
            for (int k = 0; k < 63; ++k) inside += step(k, i, k + 1, i) + step(i, k, i, k + 1);
        }
        seam /= 128.0;
        inside /= 128.0 * 63.0;
        // The fixed 6 leaves room for smooth textures: an inner average of 10 allows a seam of 31,
        // and one near 0 still allows 6.
        EXPECT_LT(seam, inside * 2.5 + 6.0) << name;
        // Every fourth pixel both ways gives 256 samples, of which more than 20 must differ in
        // colour.
        std::set<uint32_t> colours;
        for (int y = 0; y < 64; y += 4)
            for (int x = 0; x < 64; x += 4) {
                const Rgba8 p = img.Get(x, y);
                colours.insert(p.r << 16 | p.g << 8 | p.b);
            }
        EXPECT_GT(colours.size(), 20u) << name << " should have texture, not a flat colour";
    }
    Log::Clear();
    EXPECT_TRUE(GenerateLevelTexture("lava").Empty());
    EXPECT_TRUE(Log::Contains("Unknown level texture 'lava'"));
}

TEST(ProceduralArt, EveryWorldThemeNamesGeneratedTextures) {
    for (int world : {1, 2, 3}) {
        const WorldTheme t = ThemeForWorld(world);
        for (const SurfaceStyle* s : {&t.ground, &t.wall, &t.platform}) {
            for (const std::string& tex : {s->texture, s->topTexture}) {
                // The begin and end iterators come from separate calls, so LevelTextureNames must
                // hand out the same container each time.
                EXPECT_NE(std::find(LevelTextureNames().begin(), LevelTextureNames().end(), tex),
                          LevelTextureNames().end())
                    << world << " " << tex;
            }
        }
    }
    EXPECT_EQ(ThemeForWorld(1).name, "Cross Plains");
    EXPECT_EQ(ThemeForWorld(2).name, "Woodlands");
    EXPECT_EQ(ThemeForWorld(3).name, "Olympia");
}

}  // namespace
}  // namespace velmar
