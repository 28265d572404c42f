#pragma once
// Turns a UI scroll view into a pager: the level panel's pages (one per world) lie side by side (or one
// above the other), the view snaps to a page after each drag, a short quick drag is a swipe to the
// neighbouring page, the content glides to the target page with an exponential ease, a row of page icons
// shows the current page and a text shows the current world's name. Run it on a ScrollView with its inertia
// off, or the view's own glide fights the ease.
//
// A level button focused with the keys or a controller brings its page into view.
//
// Each page is made as large as the viewport along the paging axis (when its anchors along it are one
// point), and the pages are laid out again when the viewport changes size (a window turned from landscape
// to portrait), so one page always fills the view.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_types.hpp"

namespace velmar {

class RectTransform;
class ScrollView;
class SceneObject;
class UiImage;

class ScrollSnapRect : public Component, public UiDragHandler {
public:
    // Glide to the page after / before the current one (as the current page is when called).
    void NextScreen();
    void PreviousScreen();
    // Jump to a page without gliding; clamped to the pages.
    void SetPage(int aPageIndex);
    // Glide to a page; clamped to the pages. Shows the page's world name.
    void LerpToPage(int aPageIndex);
    // Opens on a page (clamped), its icon marked and its world named: at once when the pager runs already,
    // else as its starting page.
    void OpenAtPage(int aPageIndex);
    // The page nearest to the content's position (the lower index on a tie); the current page if there are
    // none.
    int GetNearestPage() const;
    void SetPagePositions();
    void InitPageSelection();
    void SetPageSelection(int aPageIndex);

    int GetCurrentPage() const { return m_State.currentPage; }
    int GetPageCount() const { return m_State.pageCount; }
    bool IsGliding() const { return m_State.lerp; }
    const std::vector<Vec2>& GetPagePositions() const { return m_State.pagePositions; }

    void OnBeginDrag(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    // Level data.
    int startingPage = 0;
    // A drag shorter than this (seconds, unscaled) may count as a swipe.
    float fastSwipeThresholdTime = 0.3f;
    // A swipe must move more than this (pixels of the content).
    int fastSwipeThresholdDistance = 100;
    // Speed of the glide to the target page, per second.
    float decelerationRate = 10.0f;
    Ref<SceneObject> prevButton;
    Ref<SceneObject> nextButton;
    // Sprite names of the page icons; both must be set for the icons to be kept up to date.
    std::string unselectedPage;
    std::string selectedPage;
    // Parent of the page icons, one child (with an image) per page.
    Ref<SceneObject> pageSelectionIcons;
    std::vector<std::string> worldNames;
    // An object with a text, where the current world's name is shown.
    Ref<SceneObject> worldNameText;

private:
    struct PagerState {
        // A swipe must move less than this: the page size.
        int fastSwipeThresholdMaxLimit = 0;
        bool horizontal = true;
        int pageCount = 0;
        int currentPage = 0;
        bool lerp = false;
        Vec2 lerpTo;
        std::vector<Vec2> pagePositions;
        bool dragging = false;
        double timeStamp = 0.0;
        Vec2 startPosition;
        bool showPageSelection = false;
        int previousPageSelectionIndex = 0;
        std::vector<Ref<UiImage>> pageSelectionImages;
        // The viewport size the pages were laid out for (truncated, along the paging axis).
        int laidOutSize = 0;
    };

    RectTransform* Content() const;
    int ViewportSize() const;
    void ShowWorldName(int aPageIndex);
    void FollowFocus();
    void SetIcon(int aPageIndex, const std::string& sprite);

    Ref<ScrollView> m_ScrollView;
    Ref<RectTransform> m_ViewportRect;
    PagerState m_State;
};

}  // namespace velmar
