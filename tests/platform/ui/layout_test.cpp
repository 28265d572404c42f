/*
 * Tests the arithmetic that turns anchors, pivot, position and size delta into a rectangle, and
 * the scale that maps canvas units to window pixels. The first test works in canvas units alone;
 * the second varies the window and then follows one anchored element to the screen and back. The
 * last feeds in zero and negative sizes and expects the scale to stay positive.
 */
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace velmar {
namespace {

using LayoutTest = UiTest;

// The name goes into every failure message, because all the cases of a table fail on the same
// lines.
void ExpectRect(const UiRect& r, UiRect e, const char* name) {
    EXPECT_NEAR(r.x, e.x, 1e-3f) << name;
    EXPECT_NEAR(r.y, e.y, 1e-3f) << name;
    EXPECT_NEAR(r.width, e.width, 1e-3f) << name;
    EXPECT_NEAR(r.height, e.height, 1e-3f) << name;
}

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    // Parent: 400x200 at (100, 50) inside the 1280x720 canvas.
    SceneObject* parent = AddRect("Parent", nullptr, {300, 150}, {400, 200});
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        UiRect expected;
    };
    // The size is the anchor span plus the size delta, and the pivot lands at the anchor point
    // plus the position. For the top-right case the anchor point is (500, 250), the pivot goes to
    // (490, 245), and a 40x20 box hanging from its own top-right corner starts at (450, 225). For
    // the insets the width is 400 - 20 = 380.
    const Case cases[] = {
        {"centre point, centre pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {40, 20},
         {280, 140, 40, 20}},
        {"bottom-left point, corner pivot", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20}, {110, 55, 40, 20}},
        {"top-right point, top-right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -5}, {40, 20}, {450, 225, 40, 20}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
        {"stretched across, fixed height at top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 30},
         {100, 220, 400, 30}},
        {"half width", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {100, 50, 200, 200}},
    };
    for (const Case& c : cases) {
        SceneObject* o = engine.GetActiveScene().CreateObject(c.name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->m_AnchorMin = c.anchorMin;
        rt->m_AnchorMax = c.anchorMax;
        rt->m_Pivot = c.pivot;
        rt->m_AnchoredPosition = c.position;
        rt->m_SizeDelta = c.sizeDelta;
        ExpectRect(rt->GetRect(), c.expected, c.name);
        // SetSize keeps the anchors and the pivot point.
        rt->SetSize({60, 30});
        const UiRect resized = rt->GetRect();
        EXPECT_NEAR(resized.width, 60.0f, 1e-3f) << c.name;
        EXPECT_NEAR(resized.height, 30.0f, 1e-3f) << c.name;
        // The pivot point must not move. In the top-right case it stays at x = 490, so the left
        // edge goes from 450 to 430 as the width grows from 40 to 60.
        EXPECT_NEAR(resized.x + resized.width * c.pivot.x, c.expected.x + c.expected.width * c.pivot.x, 1e-3f)
            << c.name;
    }
}

TEST_F(LayoutTest, CanvasScalesTheReferenceResolutionToTheWindow) {
    // The match value blends the width ratio (0) with the height ratio (1) on a logarithmic scale.
    // At 2560x720 the ratios are 2 and 1, so a match of 0.5 gives the square root of 2, not 1.5.
    struct Case {
        const char* name;
        int width, height;
        float match;
        float expectedScale;
    };
    // Reference 1280x720.
    const Case cases[] = {
        {"same size", 1280, 720, 0.5f, 1.0f},
        {"twice as large", 2560, 1440, 0.5f, 2.0f},
        {"wider window, match width", 2560, 720, 0.0f, 2.0f},
        {"wider window, match height", 2560, 720, 1.0f, 1.0f},
        {"wider window, blend", 2560, 720, 0.5f, 1.41421356f},
        {"phone portrait-ish", 1080, 1920, 1.0f, 2.6666667f},
    };
    for (const Case& c : cases) {
        ui->SetScreenSize(c.width, c.height);
        canvas->m_MatchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->GetScaleFactor(), c.expectedScale, 1e-4f) << c.name;
        // The canvas takes the window's shape instead of keeping the reference size: at scale 1 a
        // 2560-pixel window makes it 2560 units wide.
        EXPECT_NEAR(canvas->GetSize().x * canvas->GetScaleFactor(), static_cast<float>(c.width), 1e-2f)
            << c.name;
    }
    // A 100x50 element anchored to the canvas's top-right corner stays there at any window size.
    ui->SetScreenSize(2560, 1440);
    // Both ratios are 2 at this size, so one canvas unit covers two pixels.
    canvas->m_MatchWidthOrHeight = 0.5f;
    SceneObject* o = engine.GetActiveScene().CreateObject("corner", canvasObject);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->m_Pivot = {1, 1};
    rt->m_SizeDelta = {100, 50};
    const ScreenRect s = rt->GetScreenRect();
    EXPECT_NEAR(s.x, 2560.0f - 200.0f, 1e-2f);
    EXPECT_NEAR(s.y, 0.0f, 1e-2f);
    EXPECT_NEAR(s.width, 200.0f, 1e-2f);
    EXPECT_NEAR(s.height, 100.0f, 1e-2f);
    // Screen y runs down and canvas y runs up, so the top edge at pixel 0 comes back as 720.
    const Vec2 back = canvas->FromScreen({s.x, s.y});
    EXPECT_NEAR(back.x, 1280.0f - 100.0f, 1e-2f);
    EXPECT_NEAR(back.y, 720.0f, 1e-2f);
}

TEST_F(LayoutTest, DegenerateScreenOrReferenceKeepsAUsableScale) {
    // A zero reference gives no ratio to scale by, so the factor falls back to exactly 1.
    canvas->m_ReferenceResolution = {0, 0};
    EXPECT_EQ(canvas->GetScaleFactor(), 1.0f);
    canvas->m_ReferenceResolution = {1280, 720};
    ui->SetScreenSize(0, -5);  // ignored
    EXPECT_EQ(ui->GetScreenSize().x, 1280.0f);
    canvas->m_ScaleMode = CanvasScaleMode::ConstantPixelSize;
    // A scale of zero could not be inverted to map pixels back to canvas units.
    canvas->m_ScaleFactor = 0.0f;
    EXPECT_GT(canvas->GetScaleFactor(), 0.0f);
}

}  // namespace
}  // namespace velmar
