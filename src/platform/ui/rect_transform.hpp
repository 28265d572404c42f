#pragma once
// Layout of a UI element inside its parent's rectangle. Anchors (0..1 of the parent) fix a reference
// point or a stretched span; the pivot (0..1 of the element) is the point placed at the anchored position;
// sizeDelta is the size added to the anchors' span. Positions are canvas units, y up.
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/render/render_types.hpp"
#include "platform/ui/ui_types.hpp"

namespace velmar {

class Canvas;

class RectTransform : public Component {
public:
    // The element's rectangle in canvas units, computed from its parents now.
    UiRect GetRect() const;
    // The same, given the parent's rectangle (the UI system walks the tree with this).
    UiRect ComputeRect(const UiRect& parent) const;
    UiRect GetParentRect() const;
    // The nearest canvas at or above this object, or null.
    Canvas* GetCanvas() const;
    ScreenRect GetScreenRect() const;

    Vec2 GetSize() const { return GetRect().Size(); }
    // Keeps the anchors: sizeDelta becomes what the anchors' span leaves over.
    void SetSize(Vec2 size);
    Vec2 GetAnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vec2 p) { m_AnchoredPosition = p; }
    // Anchor both corners to one point of the parent (or stretch between two).
    void SetAnchors(Vec2 min, Vec2 max) {
        m_AnchorMin = min;
        m_AnchorMax = max;
    }
    // Stretch over the whole parent with the given insets (left/bottom, right/top), a common set-up.
    void StretchToParent(Vec2 insetMin = {}, Vec2 insetMax = {});

    void Reflect(FieldVisitor& v) override;

    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};
    Vec2 m_Pivot{0.5f, 0.5f};
    Vec2 m_AnchoredPosition{0.0f, 0.0f};
    Vec2 m_SizeDelta{100.0f, 100.0f};
};

}  // namespace velmar
