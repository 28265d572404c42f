#include <gtest/gtest.h>

#include <set>

#include "platform/engine.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/offscreen_fixture.hpp"
#include "platform/render/render_course.hpp"
#include "platform/render/render_service.hpp"

namespace velmar {
namespace {

using CourseScreenshotTest = OffscreenTest;

// The hero's outline and skin colours, as the sprite sheet draws them.
bool IsOutline(Rgba8 p) { return p.r < 60 && p.g < 60 && p.b < 70; }
bool IsSkin(Rgba8 p) {
    return p.r > 200 && p.g > 150 && p.g < 215 && p.b > 110 && p.b < 185 && p.r > p.g && p.g > p.b &&
           p.r - p.b > 60;
}

TEST_F(CourseScreenshotTest, HeroAndLevelAreDrawnWhereTheyProject) {
    for (int world : {1, 2, 3}) {
        Engine engine;
        RenderService& service = engine.AddService(std::make_unique<RenderService>(renderer(), engine.Art()));
        const RenderCourse course = BuildRenderCourse(engine.GetActiveScene(), world);
        course.hero->GetComponent<Animator>()->Play("Run");
        for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60.0);
        const Image img = renderer().ReadPixels();
        img.WritePng(::testing::TempDir() + "course_world" + std::to_string(world) + ".png");
        ASSERT_EQ(img.Width(), 1280);

        // Not blank: many distinct colours across the frame.
        std::set<uint32_t> colours;
        for (int y = 0; y < 720; y += 8)
            for (int x = 0; x < 1280; x += 8) {
                const Rgba8 p = img.Get(x, y);
                colours.insert(p.r << 16 | p.g << 8 | p.b);
            }
        EXPECT_GT(colours.size(), 500u) << world;

        // The hero: outline and tunic pixels inside the box its sprite projects to, about 2 units tall.
        const CameraView& cam = service.LastDrawList().camera;
        const ScreenPoint feet = WorldToScreen(cam, 1280, 720, course.heroFeet);
        const ScreenPoint head = WorldToScreen(cam, 1280, 720, course.heroFeet + Vec3{0, 1.9f, 0});
        ASSERT_TRUE(feet.visible && head.visible);
        const int halfWidth = static_cast<int>((feet.y - head.y) * 0.45f);
        int outline = 0, skin = 0;
        for (int y = static_cast<int>(head.y); y <= static_cast<int>(feet.y); ++y)
            for (int x = static_cast<int>(feet.x) - halfWidth; x <= static_cast<int>(feet.x) + halfWidth;
                 ++x) {
                outline += IsOutline(img.Get(x, y)) ? 1 : 0;
                skin += IsSkin(img.Get(x, y)) ? 1 : 0;
            }
        EXPECT_GT(outline, 150) << world;
        EXPECT_GT(skin, 100) << world;
        // The upper half of that box moved two hero-widths to the left holds no hero (the lower half would
        // see the ground's top face behind the feet).
        int elsewhereSkin = 0, elsewhereOutline = 0;
        const int middle = static_cast<int>((head.y + feet.y) * 0.5f);
        for (int y = static_cast<int>(head.y); y <= middle; ++y)
            for (int x = static_cast<int>(feet.x) - 5 * halfWidth;
                 x <= static_cast<int>(feet.x) - 3 * halfWidth; ++x) {
                elsewhereSkin += IsSkin(img.Get(x, y)) ? 1 : 0;
                elsewhereOutline += IsOutline(img.Get(x, y)) ? 1 : 0;
            }
        EXPECT_LT(elsewhereSkin, 10) << world;
        EXPECT_LT(elsewhereOutline, 30) << world;

        // The ground is drawn below the hero's feet, in the world's ground texture rather than sky.
        const ScreenPoint below = WorldToScreen(cam, 1280, 720, {-2, -1.2f, -2});
        const Rgba8 g = img.Get(static_cast<int>(below.x), static_cast<int>(below.y));
        const Rgba8 sky = img.Get(static_cast<int>(below.x), 2);
        EXPECT_GT(std::abs(g.r - sky.r) + std::abs(g.g - sky.g) + std::abs(g.b - sky.b), 60) << world;
    }
}

}  // namespace
}  // namespace velmar
