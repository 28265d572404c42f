/*
 * Makes a scroll view stop at whole pages. OnFirstStep counts the content's children, picks the
 * axis and has SetPagePositions store, for each page, the content position that brings it into
 * view. SetPage jumps to such a position; LerpToPage makes it the target that OnFrame eases
 * towards. Drags, the two buttons and the focused control all end in LerpToPage, which makes the
 * target the current page before the content gets there. While the content moves, the icons follow
 * the nearest page instead.
 */
#include "game/scroll_snap_rect.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

// A glide closer than this (squared pixels) to its page ends on it.
constexpr float kArriveSqrDistance = 0.25f;

}  // namespace

// Null before OnFirstStep has looked up the scroll view, and when the view has no content; the
// paging methods return early on that.
RectTransform* ScrollSnapRect::Content() const {
    const ScrollView* view = m_ScrollView.Get();
    return view ? view->GetContent() : nullptr;
}

int ScrollSnapRect::ViewportSize() const {
    const RectTransform* rect = m_ViewportRect.Get();
    if (!rect) return 0;
    const Vec2 size = rect->GetSize();
    // Cut to whole pixels, so OnFrame's comparison with laidOutSize ignores fractions: going from
    // 800.2 to 800.7 lays nothing out again.
    return static_cast<int>(m_State.horizontal ? size.x : size.y);
}

void ScrollSnapRect::OnFirstStep() {
    m_ScrollView = GetComponent<ScrollView>();
    m_ViewportRect = GetComponent<RectTransform>();
    const RectTransform* content = Content();
    m_State.pageCount = content ? content->GetSceneObject().GetChildCount() : 0;
    const ScrollView* view = m_ScrollView.Get();
    // Exactly one direction must be on to tell the paging axis; both or neither gives no answer.
    if (view && view->m_Horizontal != view->m_Vertical) {
        m_State.horizontal = view->m_Horizontal;
    } else {
        Log::Warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        m_State.horizontal = true;
    }
    m_State.lerp = false;
    // The order matters: SetPage reads the stored positions, and the icons and the world name
    // below need the clamped currentPage that SetPage leaves.
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    // The clamped page: a starting page past the last one marks the last page's icon.
    if (m_State.showPageSelection) SetPageSelection(m_State.currentPage);
    // The starting page's world is named from the start, not only after the first glide.
    ShowWorldName(m_State.currentPage);
    // Read when clicked, so a click after a swipe goes on from the page the swipe reached.
    if (SceneObject* next = nextButton.Get()) {
        if (Button* b = next->GetComponent<Button>()) b->AddClickListener(*this, [this] { NextScreen(); });
    }
    if (SceneObject* prev = prevButton.Get()) {
        if (Button* b = prev->GetComponent<Button>())
            b->AddClickListener(*this, [this] { PreviousScreen(); });
    }
}

void ScrollSnapRect::SetPagePositions() {
    RectTransform* content = Content();
    if (!content) return;
    const int size = ViewportSize();
    const int offset = size / 2;
    const int total = size * m_State.pageCount;
    m_State.fastSwipeThresholdMaxLimit = size;
    m_State.laidOutSize = size;
    const Vec2 contentSize =
        m_State.horizontal ? Vec2{static_cast<float>(total), 0.0f} : Vec2{0.0f, static_cast<float>(total)};
    content->m_SizeDelta = contentSize;
    content->m_AnchoredPosition = {static_cast<float>(static_cast<int>(contentSize.x) / 2),
                                   static_cast<float>(static_cast<int>(contentSize.y) / 2)};
    m_State.pagePositions.clear();
    SceneObject& container = content->GetSceneObject();
    for (int i = 0; i < m_State.pageCount; ++i) {
        // Spreads the pages evenly around the content's middle. With a viewport of 800 and three
        // pages, total is 2400 and offset 400, so the pages land at -800, 0 and 800; on the
        // vertical axis the sign flips, which puts page 0 at the top.
        const float along = static_cast<float>(i * size - total / 2 + offset);
        const Vec2 p = m_State.horizontal ? Vec2{along, 0.0f} : Vec2{0.0f, -along};
        if (RectTransform* page = container.GetChild(i)->GetComponent<RectTransform>()) {
            page->m_AnchoredPosition = p;
            // A page whose anchors are apart along the axis keeps its size delta.
            if (m_State.horizontal && page->m_AnchorMin.x == page->m_AnchorMax.x) {
                page->m_SizeDelta.x = static_cast<float>(size);
            } else if (!m_State.horizontal && page->m_AnchorMin.y == page->m_AnchorMax.y) {
                page->m_SizeDelta.y = static_cast<float>(size);
            }
        }
        // The content moves against the page: to show the page at 800 it must go to -800. A child
        // without a RectTransform gets an entry too, so that an index into this list is also the
        // child's index.
        m_State.pagePositions.push_back(-p);
    }
}

// Does not end a glide. Callers clear lerp first, as OnFirstStep and OpenAtPage do, or OnFrame
// would ease on from here to the old target. Icons and world name are also left to the caller.
void ScrollSnapRect::SetPage(int aPageIndex) {
    RectTransform* content = Content();
    if (!content || m_State.pageCount <= 0) return;
    const int i = std::clamp(aPageIndex, 0, m_State.pageCount - 1);
    content->m_AnchoredPosition = m_State.pagePositions[static_cast<size_t>(i)];
    m_State.currentPage = i;
}

void ScrollSnapRect::LerpToPage(int aPageIndex) {
    if (!Content() || m_State.pageCount <= 0) return;
    const int i = std::clamp(aPageIndex, 0, m_State.pageCount - 1);
    m_State.lerpTo = m_State.pagePositions[static_cast<size_t>(i)];
    m_State.lerp = true;
    // The target counts as current at once, so a second click during a glide goes on from it: two
    // quick clicks on page 0 of three lead to page 2.
    m_State.currentPage = i;
    ShowWorldName(i);
}

void ScrollSnapRect::OpenAtPage(int aPageIndex) {
    startingPage = aPageIndex;
    // Before its first step (no pages counted yet) the pager opens there by itself.
    if (m_State.pageCount <= 0) return;
    m_State.lerp = false;
    SetPage(aPageIndex);
    if (m_State.showPageSelection) SetPageSelection(m_State.currentPage);
    ShowWorldName(m_State.currentPage);
}

// Needs no test for the ends, since LerpToPage clamps: on page 2 of three, the 3 asked for becomes
// 2 again.
void ScrollSnapRect::NextScreen() { LerpToPage(m_State.currentPage + 1); }

void ScrollSnapRect::PreviousScreen() { LerpToPage(m_State.currentPage - 1); }

void ScrollSnapRect::ShowWorldName(int aPageIndex) {
    // Fewer names than pages, or no text to show them in: the name stays as it is.
    if (aPageIndex < 0 || aPageIndex >= static_cast<int>(worldNames.size())) return;
    SceneObject* text = worldNameText.Get();
    UiText* label = text ? text->GetComponent<UiText>() : nullptr;
    if (label) label->SetText(worldNames[static_cast<size_t>(aPageIndex)]);
}

int ScrollSnapRect::GetNearestPage() const {
    const RectTransform* content = Content();
    if (!content || m_State.pagePositions.empty()) return m_State.currentPage;
    const Vec2 position = content->m_AnchoredPosition;
    int nearest = m_State.currentPage;
    float best = 0.0f;
    for (size_t i = 0; i < m_State.pagePositions.size(); ++i) {
        // Only the order of the distances matters, so their squares do. The first page is taken
        // unconditionally below, which gives best a real value to compare with.
        const float d = (position - m_State.pagePositions[i]).SqrLength();
        if (i == 0 || d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void ScrollSnapRect::OnFrame() {
    // A resized window: lay the pages out for the new viewport and stay on the current page.
    if (Content() && ViewportSize() != m_State.laidOutSize) {
        SetPagePositions();
        // The glide keeps its page but needs that page's new position; the old target would leave
        // the content between pages.
        if (m_State.lerp) {
            m_State.lerpTo = m_State.pagePositions.empty()
                                 ? Vec2{}
                                 : m_State.pagePositions[static_cast<size_t>(m_State.currentPage)];
        } else {
            SetPage(m_State.currentPage);
        }
    }
    // Comes before the lerp test, so a glide it starts already moves in this frame.
    FollowFocus();
    if (!m_State.lerp) return;
    RectTransform* content = Content();
    if (!content) return;
    const float dt = static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    // The share of the remaining way covered in this frame. At a rate of 10 and a frame of 0.02 s
    // it is 0.2, so 800 pixels to go become 640. A frame of 0.1 s or longer gives 1 and lands on
    // the page, where an unclamped share would overshoot it.
    const float t = std::clamp(decelerationRate * dt, 0.0f, 1.0f);
    Vec2 position = content->m_AnchoredPosition;
    position = position + (m_State.lerpTo - position) * t;
    // Each step covers only a share of the rest, so the ease alone would come ever closer without
    // a clear end. Within half a pixel the content is put exactly on the page and the view's
    // velocity is cleared.
    if ((position - m_State.lerpTo).SqrLength() < kArriveSqrDistance) {
        position = m_State.lerpTo;
        m_State.lerp = false;
        if (ScrollView* view = m_ScrollView.Get()) view->SetVelocity({});
    }
    content->m_AnchoredPosition = position;
    if (m_State.showPageSelection) SetPageSelection(GetNearestPage());
}

// Climbs from the focused control to the direct child of the content that holds it; the sibling
// index of that child is the page. Focus outside the content changes nothing, and during a drag
// the pointer has precedence.
void ScrollSnapRect::FollowFocus() {
    const UiSystem* ui = UiSystem::Find(GetEngine());
    const Selectable* focus = ui ? ui->GetSelected() : nullptr;
    const RectTransform* content = Content();
    if (!focus || !content || m_State.dragging) return;
    const SceneObject* container = &content->GetSceneObject();
    for (const SceneObject* o = &focus->GetSceneObject(); o; o = o->GetParent()) {
        if (o->GetParent() != container) continue;
        const int page = o->GetSiblingIndex();
        // LerpToPage updates currentPage at once, so the test fails from the next frame on and the
        // glide is not started over and over.
        if (page != m_State.currentPage) LerpToPage(page);
        return;
    }
}

void ScrollSnapRect::OnBeginDrag(const UiPointerEvent& /*e*/) {
    // Without this, OnFrame would go on pulling the content towards its target against the
    // pointer.
    m_State.lerp = false;
    // Stays off until the first OnDrag, which uses it to tell that the start time and position are
    // still to be taken.
    m_State.dragging = false;
}

void ScrollSnapRect::OnDrag(const UiPointerEvent& /*e*/) {
    const RectTransform* content = Content();
    if (!content) return;
    if (!m_State.dragging) {
        m_State.dragging = true;
        m_State.timeStamp = GetEngine().GetClock().GetRealTime();
        m_State.startPosition = content->m_AnchoredPosition;
    } else if (m_State.showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void ScrollSnapRect::OnEndDrag(const UiPointerEvent& /*e*/) {
    const RectTransform* content = Content();
    if (!content) return;
    const Vec2 position = content->m_AnchoredPosition;
    // Positive means towards the next page on both axes. The stored positions fall along x (800,
    // 0, -800) but rise along y (-800, 0, 800), hence the swapped operands.
    const float d =
        m_State.horizontal ? m_State.startPosition.x - position.x : position.y - m_State.startPosition.y;
    const double held = GetEngine().GetClock().GetRealTime() - m_State.timeStamp;
    const float distance = std::fabs(d);
    // With the default limits and an 800 pixel page, 150 pixels in 0.2 s is a swipe and turns the
    // page, although the old page is still the nearest. Exactly 100 pixels, a full page or more,
    // or a drag of 0.3 s or longer goes to the nearest page instead.
    if (held < static_cast<double>(fastSwipeThresholdTime) &&
        static_cast<float>(fastSwipeThresholdDistance) < distance &&
        distance < static_cast<float>(m_State.fastSwipeThresholdMaxLimit)) {
        LerpToPage(d > 0.0f ? m_State.currentPage + 1 : m_State.currentPage - 1);
    } else {
        LerpToPage(GetNearestPage());
    }
    m_State.dragging = false;
}

void ScrollSnapRect::InitPageSelection() {
    m_State.showPageSelection = !unselectedPage.empty() && !selectedPage.empty();
    if (!m_State.showPageSelection) return;
    SceneObject* icons = pageSelectionIcons.Get();
    // Icons are found by page index, so a count that differs switches them off altogether.
    if (!icons || icons->GetChildCount() != m_State.pageCount) {
        Log::Warning("Different count of pages and selection icons - will not show page selection");
        m_State.showPageSelection = false;
        return;
    }
    // No icon is marked yet: with -1 the first SetPageSelection gets past its equality test even
    // for page 0 and has no old icon to reset.
    m_State.previousPageSelectionIndex = -1;
    m_State.pageSelectionImages.clear();
    for (int i = 0; i < icons->GetChildCount(); ++i) {
        UiImage* image = icons->GetChild(i)->GetComponent<UiImage>();
        if (!image) {
            Log::Warning("Page selection icon at position " + std::to_string(i) +
                         " is missing Image component");
        }
        // A missing image is stored as well, so the later icons keep their page index.
        m_State.pageSelectionImages.emplace_back(image);
    }
}

void ScrollSnapRect::SetIcon(int aPageIndex, const std::string& sprite) {
    if (aPageIndex < 0 || aPageIndex >= static_cast<int>(m_State.pageSelectionImages.size())) return;
    // An icon without an image was reported when the icons were set up.
    UiImage* image = m_State.pageSelectionImages[static_cast<size_t>(aPageIndex)].Get();
    if (!image) return;
    image->SetSprite(sprite);
    image->SetNativeSize();
}

void ScrollSnapRect::SetPageSelection(int aPageIndex) {
    // Runs each frame of a glide, so an unchanged page returns before any sprite is set.
    if (aPageIndex == m_State.previousPageSelectionIndex) return;
    if (m_State.previousPageSelectionIndex >= 0) SetIcon(m_State.previousPageSelectionIndex, unselectedPage);
    SetIcon(aPageIndex, selectedPage);
    m_State.previousPageSelectionIndex = aPageIndex;
}

void ScrollSnapRect::Reflect(FieldVisitor& v) {
    v.Field("startingPage", startingPage);
    v.Field("fastSwipeThresholdTime", fastSwipeThresholdTime);
    v.Field("fastSwipeThresholdDistance", fastSwipeThresholdDistance);
    v.Field("decelerationRate", decelerationRate);
    v.Field("prevButton", prevButton);
    v.Field("nextButton", nextButton);
    v.Field("unselectedPage", unselectedPage);
    v.Field("selectedPage", selectedPage);
    v.Field("pageSelectionIcons", pageSelectionIcons);
    v.Field("worldNames", worldNames);
    v.Field("worldNameText", worldNameText);
}

VELMAR_REGISTER_COMPONENT(ScrollSnapRect);
VELMAR_REGISTER_METHOD(ScrollSnapRect, NextScreen);
VELMAR_REGISTER_METHOD(ScrollSnapRect, PreviousScreen);

}  // namespace velmar
