// The level pager: page layout, snapping after a drag, quick swipes, the glide, the previous and next
// buttons, the page icons, the world name and the starting page.
#include "game/scroll_snap_rect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_fixture.hpp"
#include "platform/ui/ui_mask.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class PagerTest : public UiTest {
public:
    // A 1080x400 viewport in the middle of the 1280x720 screen, its content, `pages` pages (each with a
    // button), three page icons, previous and next buttons and a world name text. Nothing starts until
    // Start(): a test sets the pager's fields first.
    void Build(int pages = 3, bool horizontal = true, bool vertical = false) {
        viewObject = AddImage("View", nullptr, {640, 360}, {1080, 400});
        viewObject->AddComponent<UiMask>();
        view = viewObject->AddComponent<ScrollView>();
        view->m_Horizontal = horizontal;
        view->m_Vertical = vertical;
        view->m_Inertia = false;
        SceneObject* content = engine.GetActiveScene().CreateObject("Content", viewObject);
        contentRect = content->AddComponent<RectTransform>();
        contentRect->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
        contentRect->m_SizeDelta = {0, 0};
        view->m_Content = contentRect;
        for (int i = 0; i < pages; ++i) {
            SceneObject* page = engine.GetActiveScene().CreateObject("Page" + std::to_string(i), content);
            auto* rt = page->AddComponent<RectTransform>();
            rt->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
            rt->m_SizeDelta = {0, 0};
            pageButtons.push_back(AddButton("PageButton" + std::to_string(i), page, {100, 100}));
            pageButtons.back()->GetRectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            pageButtons.back()->GetRectTransform()->m_AnchoredPosition = {0, 0};
        }
        icons = AddRect("Icons", nullptr, {640, 100}, {300, 40});
        for (int i = 0; i < 3; ++i)
            AddImage("Icon" + std::to_string(i), icons, {50.0f + 100.0f * i, 20}, {10, 10});
        prev = AddButton("Prev", nullptr, {40, 360}, {60, 100});
        next = AddButton("Next", nullptr, {1240, 360}, {60, 100});
        SceneObject* title = AddRect("Title", nullptr, {640, 650}, {600, 60});
        worldText = title->AddComponent<UiText>();
        worldText->SetText("(none)");
        pager = viewObject->AddComponent<ScrollSnapRect>();
        // Stays disabled (not started) until Start().
        pager->SetEnabled(false);
        pager->prevButton = &prev->GetSceneObject();
        pager->nextButton = &next->GetSceneObject();
        pager->unselectedPage = "ui/page_dot";
        pager->selectedPage = "ui/page_dot_selected";
        pager->pageSelectionIcons = icons;
        pager->worldNames = {"Cross Plains", "Woodlands", "Olympia"};
        pager->worldNameText = title;
    }
    void Start() {
        pager->SetEnabled(true);
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kFrame);
    }
    void GlideOut() { Frames(120); }
    float X() const { return contentRect->m_AnchoredPosition.x; }
    std::string Icon(int i) const { return icons->GetChild(i)->GetComponent<UiImage>()->GetSprite(); }
    // A drag as the UI reports it to the pager: `pixels` of content movement to the left over `seconds`.
    void DragContent(float pixels, double seconds, bool alongY = false) {
        pager->OnBeginDrag({});
        pager->OnDrag({});
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) engine.RunFrame(kFrame);
        Vec2 p = contentRect->m_AnchoredPosition;
        if (alongY) {
            p.y += pixels;
        } else {
            p.x -= pixels;
        }
        contentRect->m_AnchoredPosition = p;
        pager->OnDrag({});
        pager->OnEndDrag({});
    }

    SceneObject* viewObject = nullptr;
    ScrollView* view = nullptr;
    RectTransform* contentRect = nullptr;
    std::vector<Button*> pageButtons;
    SceneObject* icons = nullptr;
    Button* prev = nullptr;
    Button* next = nullptr;
    UiText* worldText = nullptr;
    ScrollSnapRect* pager = nullptr;
};

TEST_F(PagerTest, PagesLieSideBySideOneViewportWideAndTheFirstFillsTheView) {
    Build();
    Start();
    EXPECT_EQ(pager->GetPageCount(), 3);
    EXPECT_EQ(contentRect->m_SizeDelta, (Vec2{3240, 0}));
    const std::vector<Vec2> positions{{1080, 0}, {0, 0}, {-1080, 0}};
    EXPECT_EQ(pager->GetPagePositions(), positions);
    for (int i = 0; i < 3; ++i) {
        auto* page = contentRect->GetSceneObject().GetChild(i)->GetComponent<RectTransform>();
        EXPECT_EQ(page->m_AnchoredPosition.x, -1080.0f + 1080.0f * i);
        EXPECT_EQ(page->GetSize(), (Vec2{1080, 400}));
    }
    EXPECT_EQ(X(), 1080.0f);
    // Page 0 exactly covers the viewport.
    const UiRect first = contentRect->GetSceneObject().GetChild(0)->GetComponent<RectTransform>()->GetRect();
    EXPECT_EQ(first, viewObject->GetComponent<RectTransform>()->GetRect());
    // The starting page's world is named at once and its icon is the selected one.
    EXPECT_EQ(worldText->GetText(), "Cross Plains");
    EXPECT_EQ(Icon(0), "ui/page_dot_selected");
    EXPECT_EQ(Icon(1), "");
}

TEST_F(PagerTest, AQuickDragPastTheDistanceSwipesOtherwiseItSnapsToTheNearestPage) {
    struct Case {
        const char* name;
        int from;
        float pixels;  // content moved to the left
        double seconds;
        int expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"150 px in 0.2 s: a swipe on", 0, 150, 0.2, 1},
        {"150 px in 0.4 s: too slow, back to the nearest", 0, 150, 0.4, 0},
        {"exactly 100 px quickly: not a swipe", 0, 100, 0.2, 0},
        {"101 px quickly: a swipe", 0, 101, 0.2, 1},
        {"a swipe back", 1, -150, 0.2, 0},
        {"a swipe past the last page stays on it", 2, 150, 0.2, 2},
        {"slow, past half a page: the next page is nearest", 0, 600, 1.0, 1},
        {"quick but a whole page or more: the nearest page", 0, 1100, 0.1, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiProbe::Calls().clear();
        TearDown();
        SetUp();
        pageButtons.clear();
        Build();
        pager->startingPage = c.from;
        Start();
        DragContent(c.pixels, c.seconds);
        EXPECT_EQ(pager->GetCurrentPage(), c.expected);
        GlideOut();
        EXPECT_FALSE(pager->IsGliding());
        EXPECT_EQ(X(), pager->GetPagePositions()[static_cast<size_t>(c.expected)].x);
        EXPECT_EQ(Icon(c.expected), "ui/page_dot_selected");
        EXPECT_EQ(worldText->GetText(), pager->worldNames[static_cast<size_t>(c.expected)]);
    }
}

TEST_F(PagerTest, AFingerDragOverTheViewSwipesThroughTheUi) {
    Build();
    pageButtons[0]->m_OnClick.push_back(Call(probe, "Record", "page0"));
    Start();
    // Over a page's button: the drag goes to the view and the pager, and the button is not clicked.
    driver.Drag(Screen({640, 360}), Screen({340, 360}), 8);
    EXPECT_EQ(pager->GetCurrentPage(), 1);
    GlideOut();
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(view->GetVelocity(), (Vec2{0, 0}));
    EXPECT_TRUE(UiProbe::Calls().empty());
    EXPECT_EQ(worldText->GetText(), "Woodlands");
}

TEST_F(PagerTest, TheGlideCoversASixthOfTheRestEachFrameAndLandsExactly) {
    Build();
    Start();
    pager->LerpToPage(1);
    EXPECT_TRUE(pager->IsGliding());
    Frames(1);
    EXPECT_NEAR(X(), 1080.0f - 1080.0f / 6.0f, 1e-3f);
    float remaining = X();
    int frames = 1;
    while (pager->IsGliding() && frames < 200) {
        Frames(1);
        ++frames;
        if (pager->IsGliding()) {
            EXPECT_NEAR(X(), remaining * 5.0f / 6.0f, 1e-3f);
            EXPECT_GE(std::fabs(X()), 0.5f);
        }
        remaining = X();
    }
    EXPECT_EQ(X(), 0.0f);
    // 1080 x (5/6)^n falls below half a pixel at the 43rd frame.
    EXPECT_EQ(frames, 43);
}

TEST_F(PagerTest, ButtonsStepFromThePageShownWhenClickedAndStopAtTheEnds) {
    Build();
    Start();
    prev->Click();
    EXPECT_EQ(pager->GetCurrentPage(), 0);
    next->Click();
    EXPECT_EQ(pager->GetCurrentPage(), 1);
    GlideOut();
    // A swipe moves on; next then goes on from where the swipe went, not from where the pager started.
    DragContent(200, 0.1);
    EXPECT_EQ(pager->GetCurrentPage(), 2);
    prev->Click();
    EXPECT_EQ(pager->GetCurrentPage(), 1);
    next->Click();
    next->Click();
    next->Click();
    GlideOut();
    EXPECT_EQ(pager->GetCurrentPage(), 2);
    EXPECT_EQ(X(), -1080.0f);
    EXPECT_EQ(worldText->GetText(), "Olympia");
}

TEST_F(PagerTest, IconsFollowTheNearestPageWithTheirSpritesNaturalSizes) {
    Build();
    Start();
    auto size = [&](int i) { return icons->GetChild(i)->GetComponent<RectTransform>()->GetSize(); };
    EXPECT_EQ(size(0), (Vec2{32, 32}));
    EXPECT_EQ(size(1), (Vec2{10, 10}));  // untouched until it is shown as selected once
    pager->LerpToPage(2);
    // Half way through the glide the nearest page is the middle one.
    while (X() > 5.0f) Frames(1);
    EXPECT_EQ(Icon(0), "ui/page_dot");
    EXPECT_EQ(size(0), (Vec2{24, 24}));
    EXPECT_EQ(Icon(1), "ui/page_dot_selected");
    GlideOut();
    EXPECT_EQ(Icon(1), "ui/page_dot");
    EXPECT_EQ(Icon(2), "ui/page_dot_selected");
    EXPECT_EQ(size(2), (Vec2{32, 32}));
}

TEST_F(PagerTest, TheStartingPageIsClampedForThePageTheIconAndTheName) {
    struct Case {
        int startingPage;
        int shown;
    };
    // clang-format off
    const Case cases[] = {{0, 0}, {2, 2}, {7, 2}, {-3, 0}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startingPage);
        TearDown();
        SetUp();
        pageButtons.clear();
        Build();
        pager->startingPage = c.startingPage;
        Start();
        EXPECT_EQ(pager->GetCurrentPage(), c.shown);
        EXPECT_EQ(X(), pager->GetPagePositions()[static_cast<size_t>(c.shown)].x);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Icon(i), i == c.shown ? "ui/page_dot_selected" : "") << i;
        }
        EXPECT_EQ(worldText->GetText(), pager->worldNames[static_cast<size_t>(c.shown)]);
        EXPECT_FALSE(pager->IsGliding());
    }
}

TEST_F(PagerTest, FaultyLevelDataIsSkippedOrReportedAndThePagerStillPages) {
    // Fewer names than pages, no text for them, an icon without an image.
    Build();
    pager->worldNames = {"Cross Plains"};
    icons->GetChild(1)->GetComponent<UiImage>()->Destroy();
    Start();
    EXPECT_EQ(Log::Count("Page selection icon at position 1 is missing Image component"), 1);
    pager->LerpToPage(2);
    GlideOut();
    EXPECT_EQ(pager->GetCurrentPage(), 2);
    EXPECT_EQ(worldText->GetText(), "Cross Plains");
    EXPECT_EQ(Icon(2), "ui/page_dot_selected");
    pager->LerpToPage(1);  // the page whose icon has no image
    GlideOut();
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(Icon(2), "ui/page_dot");
    pager->worldNameText = Ref<SceneObject>();
    pager->worldNames = {"a", "b", "c"};
    pager->LerpToPage(0);
    GlideOut();
    EXPECT_EQ(worldText->GetText(), "Cross Plains");

    // Icons that do not match the pages: a warning, and no icons.
    TearDown();
    SetUp();
    pageButtons.clear();
    Build(2);
    Start();
    EXPECT_EQ(Log::Count("Different count of pages and selection icons - will not show page selection"), 1);
    EXPECT_EQ(Icon(0), "");
    next->Click();
    GlideOut();
    EXPECT_EQ(X(), -540.0f);
    EXPECT_EQ(Icon(1), "");
}

TEST_F(PagerTest, WithoutPagesNothingMoves) {
    Build(0);
    Start();
    EXPECT_EQ(pager->GetPageCount(), 0);
    next->Click();
    prev->Click();
    pager->SetPage(1);
    pager->LerpToPage(-1);
    DragContent(300, 0.1);
    GlideOut();
    EXPECT_FALSE(pager->IsGliding());
    EXPECT_EQ(pager->GetCurrentPage(), 0);
    EXPECT_EQ(pager->GetNearestPage(), 0);
    EXPECT_EQ(Log::Count("Different count of pages and selection icons"), 1);
}

TEST_F(PagerTest, ConfusingDirectionFlagsWarnAndPageSideways) {
    Build(3, true, true);
    Start();
    EXPECT_EQ(Log::Count("Confusing setting of horizontal/vertical direction. Default set to horizontal."),
              1);
    EXPECT_EQ(contentRect->m_SizeDelta, (Vec2{3240, 0}));
}

TEST_F(PagerTest, AVerticalPagerStacksPagesDownwardsAndSwipesUp) {
    Build(3, false, true);
    // Pages stacked one above the other: anchored across the content's width, one viewport high.
    for (int i = 0; i < 3; ++i) {
        auto* page = contentRect->GetSceneObject().GetChild(i)->GetComponent<RectTransform>();
        page->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    }
    contentRect->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    Start();
    EXPECT_EQ(contentRect->m_SizeDelta, (Vec2{0, 1200}));
    const std::vector<Vec2> positions{{0, -400}, {0, 0}, {0, 400}};
    EXPECT_EQ(pager->GetPagePositions(), positions);
    EXPECT_EQ(contentRect->GetSceneObject().GetChild(2)->GetComponent<RectTransform>()->GetSize().y, 400.0f);
    // Dragging the content up brings the next page in from below.
    DragContent(150, 0.2, true);
    EXPECT_EQ(pager->GetCurrentPage(), 1);
}

TEST_F(PagerTest, AResizedViewportLaysThePagesOutAgainOnTheSamePage) {
    Build();
    Start();
    pager->LerpToPage(1);
    GlideOut();
    viewObject->GetComponent<RectTransform>()->m_SizeDelta = {600, 800};
    Frames(1);
    EXPECT_EQ(contentRect->m_SizeDelta, (Vec2{1800, 0}));
    EXPECT_EQ(X(), 0.0f);
    pager->NextScreen();
    GlideOut();
    EXPECT_EQ(X(), -600.0f);
}

TEST_F(PagerTest, AControlFocusedWithKeysBringsItsPageIntoView) {
    Build();
    Start();
    ui->SetSelected(pageButtons[2]);
    GlideOut();
    EXPECT_EQ(pager->GetCurrentPage(), 2);
    EXPECT_EQ(X(), -1080.0f);
    // Something focused outside the pages leaves them be.
    ui->SetSelected(next);
    GlideOut();
    EXPECT_EQ(pager->GetCurrentPage(), 2);
}

}  // namespace
}  // namespace velmar
