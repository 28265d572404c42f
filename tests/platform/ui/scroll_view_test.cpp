#include "platform/ui/scroll_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ui_mask.hpp"
#include "ui_fixture.hpp"

namespace velmar {
namespace {

// Records the drag events an object gets, as a pager on the same object would see them.
class DragRecorder : public Component, public UiDragHandler {
public:
    std::vector<std::string> events;
    ScrollView* view = nullptr;
    void OnBeginDrag(const UiPointerEvent&) override { events.push_back("begin"); }
    void OnDrag(const UiPointerEvent& e) override {
        events.push_back("drag " + std::to_string(static_cast<int>(e.position.x)) + " content " +
                         std::to_string(static_cast<int>(view->GetContentPosition().x)));
    }
    void OnEndDrag(const UiPointerEvent&) override { events.push_back("end"); }
};

class ScrollViewTest : public UiTest {
public:
    // A 400x200 viewport at (200, 100)-(600, 300) with a mask, and 1200x200 content of three pages whose
    // left edge starts at the viewport's left edge.
    void SetUp() override {
        UiTest::SetUp();
        viewObject = AddImage("View", nullptr, {400, 200}, {400, 200});
        viewObject->AddComponent<UiMask>();
        view = viewObject->AddComponent<ScrollView>();
        recorder = viewObject->AddComponent<DragRecorder>();
        recorder->view = view;
        SceneObject* content = engine.GetActiveScene().CreateObject("Content", viewObject);
        auto* rt = content->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        rt->m_Pivot = {0, 0.5f};
        rt->m_SizeDelta = {1200, 200};
        view->m_Content = rt;
        view->m_Vertical = false;
        page = AddButton("PageButton", content, {100, 100});
        page->m_OnClick.push_back(Call(probe, "Record", "page"));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    }
    // Drags by `dx` pixels over `moves` frames, then releases.
    void Drag(Vec2 from, float dx, int moves) { driver.Drag(from, {from.x + dx, from.y}, moves); }

    SceneObject* viewObject = nullptr;
    ScrollView* view = nullptr;
    DragRecorder* recorder = nullptr;
    Button* page = nullptr;
};

TEST_F(ScrollViewTest, DragEventsFollowThresholdAndOrder) {
    // Over the page button, which still gets its press; moving under the threshold is no drag.
    const Vec2 start = Screen({300, 200});
    driver.PointerDown(start);
    driver.PointerMove({start.x - 9, start.y});
    EXPECT_TRUE(recorder->events.empty());
    driver.PointerMove({start.x - 20, start.y});
    driver.PointerMove({start.x - 50, start.y + 30});
    driver.PointerUp({start.x - 50, start.y + 30});
    // The content follows the pointer from where the drag began, along x only.
    const std::vector<std::string> expected{"begin", "drag 280 content 0", "drag 250 content -30", "end"};
    EXPECT_EQ(recorder->events, expected);
    EXPECT_FLOAT_EQ(view->GetContentPosition().y, 0.0f);
    // A drag that started on the button does not click it; a tap does.
    EXPECT_TRUE(UiProbe::Calls().empty());
    driver.Tap(Screen({300, 200}));
    // The content moved 30 units left, so the button's centre is now at x = 270.
    driver.Tap(Screen({235, 200}));
    EXPECT_EQ(UiProbe::Calls(), (std::vector<std::string>{"Record:page", "Record:page"}));
}

TEST_F(ScrollViewTest, MaskClipsHitsOutsideTheViewport) {
    // The second page's button lies outside the viewport: it is neither hit nor clicked there.
    Button* hidden = AddButton("Hidden", &view->GetContent()->GetSceneObject(), {700, 100});
    hidden->m_OnClick.push_back(Call(probe, "Record", "hidden"));
    EXPECT_EQ(ui->Raycast(Screen({900, 200})), nullptr);
    EXPECT_FALSE(driver.ClickButton("Hidden"));
    Drag(Screen({500, 200}), -400, 10);
    view->m_Inertia = false;
    Frames(30);
    EXPECT_TRUE(driver.ClickButton("Hidden"));
    EXPECT_EQ(UiProbe::Calls(), (std::vector<std::string>{"Record:hidden"}));
}

TEST_F(ScrollViewTest, InertiaGlidesAndSlowsAfterRelease) {
    view->m_MovementType = ScrollMovement::Unrestricted;
    Drag(Screen({500, 200}), -200, 10);
    const float released = view->GetContentPosition().x;
    const float speed = view->GetVelocity().x;
    // 200 pixels in 10 frames of 1/60 s is 1200 units per second; the estimate follows it smoothly.
    EXPECT_LT(speed, -500.0f);
    Frames(1);
    EXPECT_LT(view->GetContentPosition().x, released);
    EXPECT_GT(view->GetVelocity().x, speed);
    // Deceleration rate 0.135: after one second the speed is 13.5% of what it was.
    const float before = view->GetVelocity().x;
    Frames(60);
    EXPECT_NEAR(view->GetVelocity().x / before, 0.135f, 0.01f);
    Frames(600);
    EXPECT_EQ(view->GetVelocity().x, 0.0f);
}

TEST_F(ScrollViewTest, BoundsHoldTheContentInsideTheViewport) {
    struct Case {
        const char* name;
        ScrollMovement movement;
        float dx;  // drag in pixels
        // Content x after the drag moves: the drag begins at the first move (75 pixels), so it follows
        // the pointer from there.
        float duringDrag;
        bool pastEdge;  // whether the drag may pull the content past the edge
    };
    // The content's left edge starts at the viewport's left edge: dragging right pulls it past the edge.
    const Case cases[] = {
        {"clamped", ScrollMovement::Clamped, 150, 0.0f, false},
        {"elastic", ScrollMovement::Elastic, 150, 0.0f, true},
        {"unrestricted", ScrollMovement::Unrestricted, 150, 75.0f, true},
    };
    for (const Case& c : cases) {
        view->SetContentPosition({});
        view->StopMovement();
        view->m_MovementType = c.movement;
        view->m_Inertia = false;
        const Vec2 start = Screen({300, 200});
        driver.PointerDown(start);
        driver.PointerMove({start.x + c.dx * 0.5f, start.y});
        driver.PointerMove({start.x + c.dx, start.y});
        const float x = view->GetContentPosition().x;
        if (c.pastEdge) {
            EXPECT_GT(x, 0.0f) << c.name;
        } else {
            EXPECT_FLOAT_EQ(x, 0.0f) << c.name;
        }
        if (c.movement == ScrollMovement::Elastic) {
            EXPECT_LT(x, 75.0f) << c.name << ": the rubber band gives less than the pointer moved";
        } else {
            EXPECT_FLOAT_EQ(x, c.duringDrag) << c.name;
        }
        driver.PointerUp({start.x + c.dx, start.y});
        Frames(60);
        const float after = view->GetContentPosition().x;
        if (c.movement == ScrollMovement::Unrestricted) {
            EXPECT_FLOAT_EQ(after, 75.0f) << c.name;
        } else {
            EXPECT_NEAR(after, 0.0f, 1e-3f) << c.name << ": back inside";
        }
    }
}

}  // namespace
}  // namespace velmar
