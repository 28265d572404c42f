#pragma once
// A view that the player drags to move its content (lists, the level pages). It follows the pointer along
// the enabled axes, keeps a velocity, glides on with inertia after release and keeps the content inside the
// viewport (elastic or clamped). Other components on the same object (a pager) get the same drag events
// and may move the content themselves; SetVelocity({}) stops the glide.
#include <span>
#include <string_view>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_types.hpp"

namespace velmar {

class Canvas;
class RectTransform;

enum class ScrollMovement : uint8_t { Unrestricted, Elastic, Clamped };
std::span<const std::string_view> EnumNames(ScrollMovement);

class ScrollView : public Component, public UiDragHandler {
public:
    RectTransform* GetContent() const;
    // m_Viewport, else this object's rectangle.
    RectTransform* GetViewport() const;
    Vec2 GetContentPosition() const;
    void SetContentPosition(Vec2 anchoredPosition);
    Vec2 GetVelocity() const { return m_Velocity; }
    void SetVelocity(Vec2 velocity) { m_Velocity = velocity; }
    void StopMovement() { m_Velocity = {}; }
    bool IsDragging() const { return m_Dragging; }
    // How far the content must move to lie inside the viewport (zero when it does), canvas units.
    Vec2 OutOfBoundsOffset(Vec2 extraMove = {}) const;

    void OnBeginDrag(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;
    // A wheel or trackpad scroll over the view (positive y scrolls the content up into view).
    void OnScroll(Vec2 delta);

    void OnLateFrame() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    ScrollMovement m_MovementType = ScrollMovement::Elastic;
    // Seconds for the content to spring back inside the viewport.
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    // Fraction of the velocity kept after one second of gliding.
    float m_DecelerationRate = 0.135f;
    // Canvas units moved per wheel notch.
    float m_ScrollSensitivity = 20.0f;

private:
    Canvas* FindCanvas() const;
    Vec2 PointerInCanvas(const UiPointerEvent& e) const;
    Vec2 MaskAxes(Vec2 v) const { return {m_Horizontal ? v.x : 0.0f, m_Vertical ? v.y : 0.0f}; }
    // Rubber-band: how far content dragged `overshoot` past the edge of a view `viewSize` long shows.
    static float RubberDelta(float overshoot, float viewSize);

    bool m_Dragging = false;
    Vec2 m_PointerStart;
    Vec2 m_ContentStart;
    Vec2 m_Velocity;
    Vec2 m_PreviousPosition;
    bool m_HasPrevious = false;
};

}  // namespace velmar
