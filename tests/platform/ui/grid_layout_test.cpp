/*
 * Lays eight buttons out in a grid and compares cell corners with positions worked out by hand,
 * then taps a button where the layout put it. The cases share one page and one grid, so each sets
 * its columns, spacing, padding and alignment again before Apply. The last part makes no Apply
 * call and relies on a frame to redo the layout.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_grid_layout.hpp"
#include "ui_fixture.hpp"

namespace velmar {
namespace {

using GridLayoutTest = UiTest;

TEST_F(GridLayoutTest, ChildrenFillRowsFromTheTopLeft) {
    // A 500x300 page at (100, 100)-(600, 400).
    SceneObject* page = AddRect("Page", nullptr, {350, 250}, {500, 300});
    // Created at 10x10, so the width of 100 checked below has to come from the grid.
    for (int i = 0; i < 8; ++i) AddButton("Level" + std::to_string(i + 1), page, {0, 0}, {10, 10});
    auto* grid = page->AddComponent<UiGridLayout>();
    struct Case {
        const char* name;
        int columns;
        Vec2 spacing;
        float paddingLeft, paddingTop;
        UiTextAnchor alignment;
        int expectedColumns;
        Vec2 firstTopLeft, secondTopLeft, fifthTopLeft;  // canvas units, y up
    };
    // With four columns the fifth cell opens row two, at y = 400 - 100 - 20 = 280. With columns 0
    // the count is fitted to three, so the fifth is second in its row, at x = 160 + 120 = 280.
    const Case cases[] = {
        {"four columns", 4, {20, 20}, 0, 0, UiTextAnchor::UpperLeft, 4, {100, 400}, {220, 400}, {100, 280}},
        // 440 units after the padding: three cells and two gaps (340) fit, four (460) do not.
        {"fit the width with padding",
         0,
         {20, 20},
         60,
         10,
         UiTextAnchor::UpperLeft,
         3,
         {160, 390},
         {280, 390},
         {280, 270}},
        // Block 4x100 + 3x20 = 460 wide, 2x100 + 20 = 220 tall, centred in 500x300.
        {"centred block",
         4,
         {20, 20},
         0,
         0,
         UiTextAnchor::MiddleCenter,
         4,
         {120, 360},
         {240, 360},
         {120, 240}},
    };
    for (const Case& c : cases) {
        grid->m_Columns = c.columns;
        grid->m_Spacing = c.spacing;
        grid->m_PaddingLeft = c.paddingLeft;
        grid->m_PaddingTop = c.paddingTop;
        grid->m_ChildAlignment = c.alignment;
        grid->Apply();
        EXPECT_EQ(grid->ColumnCount(), c.expectedColumns) << c.name;
        // A rectangle's y is its bottom edge, so the top is y plus the height.
        const auto topLeft = [&](int i) {
            const UiRect r = page->GetChild(i)->GetComponent<RectTransform>()->GetRect();
            EXPECT_NEAR(r.width, 100.0f, 1e-3f) << c.name;
            return Vec2{r.x, r.y + r.height};
        };
        for (auto [index, expected] :
             {std::pair{0, c.firstTopLeft}, {1, c.secondTopLeft}, {4, c.fifthTopLeft}}) {
            const Vec2 got = topLeft(index);
            EXPECT_NEAR(got.x, expected.x, 1e-3f) << c.name << " cell " << index;
            EXPECT_NEAR(got.y, expected.y, 1e-3f) << c.name << " cell " << index;
        }
    }
    // Hidden children leave no gap, and the laid-out buttons take taps where they are drawn.
    page->GetChild(0)->SetActive(false);
    // Child 1 moves into the first cell, 100 to 200 by 300 to 400, whose centre is tapped. Had the
    // hidden child kept its place, child 1 would start at x = 220 and the tap would miss it.
    grid->m_Columns = 4;
    grid->m_ChildAlignment = UiTextAnchor::UpperLeft;
    engine.RunFrame(1.0 / 60.0);
    Button* second = page->GetChild(1)->GetComponent<Button>();
    second->m_OnClick.push_back(Call(probe, "Record", "2"));
    driver.Tap(Screen({150, 350}));
    EXPECT_EQ(UiProbe::Calls(), (std::vector<std::string>{"Record:2"}));
}

}  // namespace
}  // namespace velmar
