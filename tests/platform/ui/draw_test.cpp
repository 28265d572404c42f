/*
 * Builds small canvases with the shared fixture, draws them into a DrawList and compares the
 * entries with rectangles, colours and texture coordinates worked out by hand. The fixture places
 * things in canvas units with y up, while drawn rectangles are window pixels with y down, so the
 * expected values flip y. Entries are looked up by index, which makes the draw order part of what
 * is tested. The last test goes on to the generated sprite atlas and inspects its pixels.
 */
#include <gtest/gtest.h>

#include "platform/render/draw_list.hpp"
#include "platform/render/font.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_mask.hpp"
#include "platform/ui/ui_sprites.hpp"
#include "platform/ui/ui_text.hpp"
#include "ui_fixture.hpp"

namespace velmar {
namespace {

using DrawTest = UiTest;

// Compares field by field within a thousandth of a pixel, since the rectangles come out of float
// arithmetic; `what` names the element in the failure text.
void ExpectScreenRect(const ScreenRect& r, ScreenRect e, const std::string& what) {
    EXPECT_NEAR(r.x, e.x, 1e-3f) << what;
    EXPECT_NEAR(r.y, e.y, 1e-3f) << what;
    EXPECT_NEAR(r.width, e.width, 1e-3f) << what;
    EXPECT_NEAR(r.height, e.height, 1e-3f) << what;
}

TEST_F(DrawTest, CanvasesDrawInSortOrderWithSpritesFillsAndClips) {
    // A sprite cut from a 256x128 atlas.
    ui->GetSprites().AddFromAtlas("star", 7, 256, 128, 64, 32, 32, 16);
    // The top canvas is created first but sorts above the menu canvas.
    SceneObject* top = engine.GetActiveScene().CreateObject("Top");
    top->AddComponent<Canvas>()->m_SortOrder = 3;
    AddImage("Badge", top, {100, 100}, {20, 20})->GetComponent<UiImage>()->m_Color = {1, 0, 0, 1};

    // Menu canvas (the fixture's, order 0): a star that keeps its proportions, a half-full bar that empties
    // towards the right, a masked child and an inactive one.
    UiImage* star = AddImage("Star", nullptr, {640, 360}, {100, 100})->GetComponent<UiImage>();
    star->SetSprite("star");
    star->m_PreserveAspect = true;
    UiImage* bar = AddImage("Bar", nullptr, {640, 100}, {400, 20})->GetComponent<UiImage>();
    bar->m_Type = UiImageType::Filled;
    bar->m_FillOrigin = 1;
    bar->SetFillAmount(0.25f);
    SceneObject* view = AddRect("View", nullptr, {200, 600}, {100, 100});
    view->AddComponent<UiMask>();
    AddImage("Inside", view, {50, 50}, {300, 20});
    AddImage("Hidden", nullptr, {10, 10}, {10, 10})->SetActive(false);
    ui->GetSprites().Add("blank", {});
    UiImage* clear = AddImage("Clear", nullptr, {10, 10}, {10, 10})->GetComponent<UiImage>();
    clear->m_Color.a = 0.0f;

    DrawList list;
    ui->Draw(list);
    // Six images were added and four are drawn: the inactive one and the one with zero alpha leave
    // no entry, and View has a mask but no image. An ASSERT, because the checks below index up to
    // 3.
    ASSERT_EQ(list.ui.size(), 4u);
    // Star: 100x100 box, sprite 32x16 scaled to 100x50, centred.
    ExpectScreenRect(list.ui[0].rect, {590, 335, 100, 50}, "star");
    EXPECT_EQ(list.ui[0].texture, 7u);
    // The sprite starts at x 64 of 256 and ends at y 32 + 16 = 48 of 128.
    EXPECT_NEAR(list.ui[0].uv.u0, 0.25f, 1e-6f);
    EXPECT_NEAR(list.ui[0].uv.v1, 48.0f / 128.0f, 1e-6f);
    // Bar: a quarter of 400 wide, at the right end.
    ExpectScreenRect(list.ui[1].rect, {740, 610, 100, 20}, "bar");
    // The texture coordinates are cut together with the rectangle: the remaining quarter starts at
    // 1 - 0.25, so the picture is cropped and not squeezed.
    EXPECT_NEAR(list.ui[1].uv.u0, 0.75f, 1e-6f);
    // Masked child: clipped to the view's screen rectangle.
    EXPECT_TRUE(list.ui[2].clip);
    // View spans 150 to 250 in x and 550 to 650 in canvas y, so its top edge is at 720 - 650 = 70
    // in the window. The child is 300 wide and sticks out on both sides.
    ExpectScreenRect(list.ui[2].clipRect, {150, 70, 100, 100}, "clip");
    // The higher canvas last.
    EXPECT_EQ(list.ui[3].color.r, 1.0f);
    EXPECT_EQ(list.ui[3].color.g, 0.0f);
    // A known sprite table with an unknown name is reported once, naming the object.
    star->SetSprite("moon");
    // Two draws meet the same bad name and must leave one log entry; SetUp clears the log, so the
    // count covers this test alone.
    ui->Draw(list);
    ui->Draw(list);
    EXPECT_EQ(Log::Count("UiImage on \"Star\": unknown sprite \"moon\""), 1);
}

TEST_F(DrawTest, ButtonStatesTintTheirGraphic) {
    Button* b = AddButton("Play", nullptr, {640, 360});
    b->m_PressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->m_DisabledColor = {1, 1, 1, 0.25f};
    DrawList list;
    // Clears the list before drawing, so index 0 is the button's entry for its present state and
    // not one left from an earlier call.
    const auto tint = [&] {
        list.Clear();
        ui->Draw(list);
        return list.ui.at(0).color;
    };
    EXPECT_EQ(tint().r, 1.0f);
    driver.PointerDown(Screen({640, 360}));
    EXPECT_EQ(tint().r, 0.5f);
    driver.PointerUp(Screen({640, 360}));
    b->SetInteractable(false);
    EXPECT_EQ(tint().a, 0.25f);
}

TEST_F(DrawTest, TextWrapsAndAlignsInItsRectangle) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsValid());
    SceneObject* o = AddRect("Tip", nullptr, {640, 360}, {300, 200});
    auto* text = o->AddComponent<UiText>();
    text->m_FontSize = 20;
    text->SetText("Hold jump to glide across the wide gaps of the third world\nGood luck!");
    // In canvas units this is 490 to 790 in x and 260 to 460 in y.
    const UiRect rect = o->GetComponent<RectTransform>()->GetRect();
    struct Case {
        UiTextAnchor anchor;
        const char* name;
    };
    // The three anchors lie on the diagonal, so each horizontal and each vertical alignment comes
    // up once.
    for (const Case c :
         {Case{UiTextAnchor::UpperLeft, "upper left"}, Case{UiTextAnchor::MiddleCenter, "centre"},
          Case{UiTextAnchor::LowerRight, "lower right"}}) {
        text->m_Alignment = c.anchor;
        const std::vector<UiTextLine> lines = text->Layout(rect, 1.0f);
        ASSERT_GE(lines.size(), 3u) << c.name;  // wrapped, plus the second paragraph
        EXPECT_EQ(lines.back().text, "Good luck!") << c.name;
        std::string joined;
        // The last line is the paragraph after the newline and is left out. Joining the others
        // with single spaces must give the sentence back, which shows that wrapping loses no word
        // and keeps no space at a break.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_LE(lines[i].width, rect.width + 1e-3f) << c.name << ": " << lines[i].text;
            joined += (i ? " " : "") + lines[i].text;
        }
        EXPECT_EQ(joined, "Hold jump to glide across the wide gaps of the third world") << c.name;
        const float blockTop = lines.front().top;
        // y points up, so the bottom of the last line is one line height, here equal to the font
        // size of 20, below its top.
        const float blockBottom = lines.back().top - 20.0f;
        // Reads the anchor as row * 3 + column: a value of 4 gives column 1 and row 1, the centre.
        // Reordering the enum would break this arithmetic.
        const int column = static_cast<int>(c.anchor) % 3;
        for (const UiTextLine& l : lines) {
            const float expected = column == 0   ? rect.x
                                   : column == 1 ? rect.x + (rect.width - l.width) * 0.5f
                                                 : rect.x + rect.width - l.width;
            EXPECT_NEAR(l.left, expected, 1e-3f) << c.name;
        }
        const int row = static_cast<int>(c.anchor) / 3;
        // The block is checked by its midpoint: half its height below the rectangle's top, level
        // with the rectangle's middle, or half its height above the bottom.
        const float expectedMid = row == 0   ? rect.y + rect.height - (blockTop - blockBottom) * 0.5f
                                  : row == 1 ? rect.y + rect.height * 0.5f
                                             : rect.y + (blockTop - blockBottom) * 0.5f;
        EXPECT_NEAR((blockTop + blockBottom) * 0.5f, expectedMid, 1e-3f) << c.name;
    }
    // Drawn at the window's pixel size: on a window twice the reference, lines are 40 pixels tall.
    ui->SetScreenSize(2560, 1440);
    text->m_Alignment = UiTextAnchor::UpperLeft;
    text->SetText("Ünïcødé ✓");
    DrawList list;
    ui->Draw(list);
    ASSERT_EQ(list.ui.size(), 1u);
    EXPECT_EQ(list.ui[0].kind, UiDraw::Kind::Text);
    EXPECT_EQ(list.ui[0].text, "Ünïcødé ✓");
    EXPECT_NEAR(list.ui[0].fontSize, 40.0f, 1e-4f);
    // The left edge 490 and the top edge 460, doubled and with y flipped, give x = 980 and y =
    // 1440 - 920 = 520.
    EXPECT_NEAR(list.ui[0].rect.x, (640 - 150) * 2.0f, 1e-2f);
    EXPECT_NEAR(list.ui[0].rect.y, 1440 - (360 + 100) * 2.0f, 1e-2f);
}

TEST_F(DrawTest, TogglesShowTheirCheckMarkAndNotifyChanges) {
    SceneObject* o = AddImage("Music", nullptr, {640, 360}, {40, 40});
    auto* toggle = o->AddComponent<Toggle>();
    UiImage* check = AddImage("Check", o, {20, 20}, {30, 30})->GetComponent<UiImage>();
    // The mark covers the centre of the toggle, so it is taken out of raycasts to leave the click
    // to the toggle beneath.
    check->m_RaycastTarget = false;
    toggle->m_Graphic = check;
    std::vector<bool> seen;
    // Registered before the first change, so a call made by the silent setter would show up in
    // `seen`.
    toggle->AddValueChangedListener(*probe, [&](bool on) { seen.push_back(on); });
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check->IsEnabled());
    EXPECT_TRUE(driver.ClickButton("Music"));
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(check->IsEnabled());
    toggle->SetIsOn(true);  // no change, no call
    toggle->SetInteractable(false);
    EXPECT_FALSE(toggle->Click());
    // Just the click that turned the toggle on is recorded; the silent change, the repeated value
    // and the refused click add nothing.
    EXPECT_EQ(seen, (std::vector<bool>{true}));
}

TEST_F(DrawTest, TheUiOwnSpritesHaveSizesHeadlessAndTexturesOnceDrawn) {
    const UiSprite* dot = ui->GetSprites().Find("ui/page_dot_selected");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->texture, kNoTexture);
    // No renderer is attached yet, so native sizes must be known without a texture: 24 units for
    // the plain dot, 32 for the selected one. An unknown name has no size to take, and the call
    // returns false.
    UiImage* icon = AddImage("Icon", nullptr, {100, 100}, {10, 10})->GetComponent<UiImage>();
    icon->SetSprite("ui/page_dot");
    EXPECT_TRUE(icon->SetNativeSize());
    EXPECT_EQ(icon->GetRectTransform()->GetSize().x, 24.0f);
    icon->SetSprite("ui/page_dot_selected");
    EXPECT_TRUE(icon->SetNativeSize());
    EXPECT_EQ(icon->GetRectTransform()->GetSize().x, 32.0f);
    icon->SetSprite("nothing");
    EXPECT_FALSE(icon->SetNativeSize());

    NullRenderer renderer;
    ui->AttachRenderer(renderer);
    EXPECT_NE(ui->GetSprites().Find("ui/star")->texture, kNoTexture);

    // Every cell lies in the atlas, apart from the others, and has something drawn in it; nothing is drawn
    // outside the cells, so filtering never bleeds a neighbour in.
    const Image atlas = GenerateUiSpriteAtlas();
    // One slot per atlas pixel, row by row, holding the index of the cell that covers it, or -1.
    // The first loop must finish with every cell before the second can tell which pixels lie
    // outside.
    std::vector<int> owner(kUiAtlasSize * kUiAtlasSize, -1);
    const auto& cells = UiSpriteCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const UiSpriteCell& c = cells[i];
        // Fatal checks, because a cell past the edge would make the loops below index outside
        // `owner`.
        ASSERT_LE(c.x + c.width, kUiAtlasSize) << c.name;
        ASSERT_LE(c.y + c.height, kUiAtlasSize) << c.name;
        int opaque = 0;
        for (int y = c.y; y < c.y + c.height; ++y) {
            for (int x = c.x; x < c.x + c.width; ++x) {
                // The message is evaluated only when the check fails, so a free pixel never leads
                // to a read of cells[-1].
                EXPECT_EQ(owner[y * kUiAtlasSize + x], -1)
                    << c.name << " overlaps " << cells[owner[y * kUiAtlasSize + x]].name;
                owner[y * kUiAtlasSize + x] = static_cast<int>(i);
                opaque += atlas.Get(x, y).a > 128 ? 1 : 0;
            }
        }
        // For a 32x32 cell the limit is 128, so at least 129 pixels must have an alpha above 128.
        EXPECT_GT(opaque, c.width * c.height / 8) << c.name;
    }
    for (int y = 0; y < kUiAtlasSize; ++y) {
        for (int x = 0; x < kUiAtlasSize; ++x) {
            if (owner[y * kUiAtlasSize + x] < 0) {
                // Stricter than the test inside the cells: even an alpha of 1 fails. The ASSERT
                // stops at the first stray pixel instead of reporting each one.
                ASSERT_EQ(atlas.Get(x, y).a, 0) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace velmar
