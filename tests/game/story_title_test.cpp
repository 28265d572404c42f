// The opening story's pictures and its title as a player sees them: the story draws the game's art (not
// plain boxes), and when the title appears over the burst its glyphs stand out from what is behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow_fixture.hpp"
#include "platform/render/offscreen_fixture.hpp"
#include "platform/render/render_service.hpp"
#include "platform/ui/ui_image.hpp"

namespace velmar {
namespace {

float Luminance(Rgba8 p) {
    const auto lin = [](uint8_t v) {
        const float c = static_cast<float>(v) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(p.r) + 0.7152f * lin(p.g) + 0.0722f * lin(p.b);
}

float Contrast(Rgba8 a, Rgba8 b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

using StoryPicture = OffscreenTest;

TEST_F(StoryPicture, TheTitleStandsOutFromTheBurstBehindIt) {
    test::FlowWorld w;
    RenderService& render = w.engine.AddService(std::make_unique<RenderService>(renderer(), w.engine.Art()));
    w.ui->AttachRenderer(renderer());
    render.AddOverlay([&](DrawList& list, int width, int height) {
        w.ui->SetScreenSize(width, height);
        w.ui->Draw(list);
    });
    const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
    w.engine.SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}});
    ASSERT_TRUE(w.engine.LoadScene(0));  // a first start: the story plays
    w.Frames(1);
    ASSERT_TRUE(w.Object("StoryRig").IsActiveInHierarchy());
    for (const char* name : {"StoryField", "StoryCube", "StoryHero", "StoryBurst"}) {
        EXPECT_EQ(w.On<UiImage>(name).GetSprite().rfind("art/story_", 0), 0u)
            << name << " draws the story's art";
    }
    // Just after the title comes in, over the burst.
    while (!w.Object("StoryTitle").IsActiveInHierarchy() && w.engine.GetClock().GetRealTime() < 5.0)
        w.Frames(1);
    w.Frames(6);
    ASSERT_TRUE(w.Object("StoryTitle").IsActiveInHierarchy());
    const Image with = renderer().ReadPixels();
    w.Object("StoryTitle").SetActive(false);
    DrawList list;
    render.Collect(w.ActiveScene(), list);
    w.ui->Draw(list);
    renderer().Render(list);
    const Image without = renderer().ReadPixels();
    with.WritePng(::testing::TempDir() + "story_title.png");

    // The title's pixels (those the title changes) against the picture behind each of them.
    std::vector<float> ratios;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const Rgba8 a = with.Get(x, y), b = without.Get(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24)
                ratios.push_back(Contrast(a, b));
        }
    }
    ASSERT_GT(ratios.size(), 3000u) << "the title is drawn";
    std::sort(ratios.begin(), ratios.end());
    // A text colour close to its background scores near 1 at every pixel; a readable title has a good part of
    // its pixels (its outline) at the contrast asked of text, 4.5:1, and most of them well apart.
    EXPECT_GT(ratios[ratios.size() * 6 / 10], 3.0f);
    EXPECT_GT(ratios[ratios.size() * 3 / 4], 4.5f);
}

}  // namespace
}  // namespace velmar
