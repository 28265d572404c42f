/*
 * Turns drags, wheel steps and frame time into writes of the content's anchored position. A drag
 * stores where the pointer and the content started, and each move places the content from those
 * two points. OnLateFrame measures a velocity while the drag lasts, and after release uses it to
 * glide or drops it to spring back. OutOfBoundsOffset supplies the correction that every bounded
 * movement applies, so dragging, wheel and glide agree on where the edges are.
 */
#include "platform/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"

namespace velmar {

namespace {
// Listed in the order of the ScrollMovement values; keep both in step.
constexpr std::string_view kMovementNames[] = {"Unrestricted", "Elastic", "Clamped"};
// A glide slower than this (canvas units per second) stops.
constexpr float kMinGlideSpeed = 1.0f;
// How fast the drag velocity follows the pointer (per second).
constexpr float kVelocityFollowRate = 10.0f;
// A spring back closer than this (canvas units) to the edge ends on it exactly.
constexpr float kSnapDistance = 0.5f;
}  // namespace

// The argument just selects the overload; its value is not read.
std::span<const std::string_view> EnumNames(ScrollMovement) { return kMovementNames; }

RectTransform* ScrollView::GetContent() const { return m_Content.Get(); }

RectTransform* ScrollView::GetViewport() const {
    if (RectTransform* v = m_Viewport.Get()) return v;
    return GetSceneObject().GetComponent<RectTransform>();
}

Canvas* ScrollView::FindCanvas() const { return GetSceneObject().GetComponentInParent<Canvas>(); }

Vec2 ScrollView::GetContentPosition() const {
    const RectTransform* c = m_Content.Get();
    return c ? c->m_AnchoredPosition : Vec2{};
}

void ScrollView::SetContentPosition(Vec2 p) {
    if (RectTransform* c = m_Content.Get()) c->m_AnchoredPosition = p;
}

// Without a canvas the y axis is still flipped, because screen y grows downwards. The missing
// origin shift does no harm: both callers work with the difference of two results.
Vec2 ScrollView::PointerInCanvas(const UiPointerEvent& e) const {
    const Canvas* canvas = FindCanvas();
    return canvas ? canvas->FromScreen(e.position) : Vec2{e.position.x, -e.position.y};
}

// The result grows ever more slowly and stays below viewSize. With a view of 400, an overshoot of
// 100 shows as about 48. The sign of the overshoot is kept.
float ScrollView::RubberDelta(float overshoot, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    const float shown = (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overshoot < 0.0f ? -shown : shown;
}

// extraMove tests a position before it is applied: callers pass target minus current position,
// since the rectangles are measured where the content is now. A disabled axis reports zero.
Vec2 ScrollView::OutOfBoundsOffset(Vec2 extraMove) const {
    const RectTransform* content = m_Content.Get();
    const RectTransform* viewport = GetViewport();
    if (!content || !viewport) return {};
    const UiRect view = viewport->GetRect();
    const UiRect c = content->GetRect();
    Vec2 cmin = c.Min() + extraMove, cmax = c.Max() + extraMove;
    // Content smaller than the view is treated as view-sized around its pivot, so it rests where it was put.
    for (int axis = 0; axis < 2; ++axis) {
        float& lo = axis == 0 ? cmin.x : cmin.y;
        float& hi = axis == 0 ? cmax.x : cmax.y;
        const float viewSize = axis == 0 ? view.width : view.height;
        const float pivot = axis == 0 ? content->m_Pivot.x : content->m_Pivot.y;
        // For a view of 400 and content of 100, the excess is 300; a pivot of 0.5 widens each side
        // by 150, a pivot of 0 puts all 300 on the high side.
        const float excess = viewSize - (hi - lo);
        if (excess > 0.0f) {
            lo -= excess * pivot;
            hi += excess * (1.0f - pivot);
        }
    }
    Vec2 offset;
    if (m_Horizontal) {
        // Content is at least view-sized by now, so a gap can open on one side at a time and the
        // order of the two tests does not matter.
        if (cmin.x > view.x)
            offset.x = view.x - cmin.x;
        else if (cmax.x < view.x + view.width)
            offset.x = view.x + view.width - cmax.x;
    }
    if (m_Vertical) {
        if (cmin.y > view.y)
            offset.y = view.y - cmin.y;
        else if (cmax.y < view.y + view.height)
            offset.y = view.y + view.height - cmax.y;
    }
    return offset;
}

// Clearing the velocity makes a press-and-drag catch content that is still gliding.
void ScrollView::OnBeginDrag(const UiPointerEvent& e) {
    if (!IsActiveAndEnabled() || !m_Content) return;
    m_Dragging = true;
    m_Velocity = {};
    m_PointerStart = PointerInCanvas(e);
    m_ContentStart = GetContentPosition();
}

void ScrollView::OnDrag(const UiPointerEvent& e) {
    if (!m_Dragging || !IsActiveAndEnabled()) return;
    // Measured from the start of the drag, not from the last event, so rubber-band corrections do
    // not add up from move to move.
    const Vec2 moved = MaskAxes(PointerInCanvas(e) - m_PointerStart);
    Vec2 target = m_ContentStart + moved;
    const Vec2 current = GetContentPosition();
    Vec2 offset = OutOfBoundsOffset(target - current);
    if (m_MovementType == ScrollMovement::Clamped) {
        target += offset;
    } else if (m_MovementType == ScrollMovement::Elastic) {
        const RectTransform* viewport = GetViewport();
        const Vec2 viewSize = viewport ? viewport->GetRect().Size() : Vec2{};
        // Adding the offset brings the target back to the edge, and subtracting the rubber delta
        // lets it out again by the shortened amount. In a view of 400, a target 100 past the edge
        // ends about 48 past it.
        if (offset.x != 0.0f) target.x = target.x + offset.x - RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f) target.y = target.y + offset.y - RubberDelta(offset.y, viewSize.y);
    }
    SetContentPosition(target);
}

// The velocity is kept, so OnLateFrame can go on gliding with it.
void ScrollView::OnEndDrag(const UiPointerEvent& /*e*/) { m_Dragging = false; }

void ScrollView::OnScroll(Vec2 delta) {
    if (!IsActiveAndEnabled() || !m_Content) return;
    Vec2 d{delta.x, -delta.y};
    // A vertical wheel scrolls a horizontal-only view sideways.
    if (!m_Vertical && m_Horizontal && d.x == 0.0f) d.x = -d.y;
    // Masking comes after the sideways swap; before it, a horizontal-only view would lose the
    // wheel's y movement.
    Vec2 target = GetContentPosition() + MaskAxes(d * m_ScrollSensitivity);
    // Elastic views stop hard at the edge here too; the wheel gets no rubber band.
    if (m_MovementType != ScrollMovement::Unrestricted)
        target += OutOfBoundsOffset(target - GetContentPosition());
    SetContentPosition(target);
}

void ScrollView::OnLateFrame() {
    if (!m_Content) return;
    // Unscaled: menus scroll while the game is paused.
    const float dt = static_cast<float>(GetEngine().GetClock().GetRealDelta());
    const Vec2 position = GetContentPosition();
    if (dt > 0.0f && !m_Dragging) {
        const Vec2 offset = OutOfBoundsOffset();
        Vec2 p = position;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = axis == 0 ? m_Velocity.x : m_Velocity.y;
            float& x = axis == 0 ? p.x : p.y;
            const float off = axis == 0 ? offset.x : offset.y;
            if (m_MovementType == ScrollMovement::Elastic && off != 0.0f) {
                // Spring back; exact exponential approach, so a long frame never overshoots.
                const float keep = m_Elasticity > 0.0f ? std::exp(-dt / m_Elasticity) : 0.0f;
                const float inside = x + off;
                // With an elasticity of 0.1 and a frame of 1/60 s, keep is about 0.85, so content
                // 100 units out is about 85 out afterwards. An elasticity of zero or less jumps to
                // the edge.
                x = std::fabs(off * keep) < kSnapDistance ? inside : x + off * (1.0f - keep);
                v = 0.0f;
            } else if (m_Inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 is 135 after one second, however many frames that took.
                v *= std::pow(std::clamp(m_DecelerationRate, 0.0f, 1.0f), dt);
                if (std::fabs(v) < kMinGlideSpeed) v = 0.0f;
                x += v * dt;
            } else {
                v = 0.0f;
            }
        }
        if (m_MovementType == ScrollMovement::Clamped) {
            // The content has not been moved yet, so the planned step is passed as extraMove.
            // Hitting an edge ends the glide on that axis alone.
            const Vec2 clampOffset = OutOfBoundsOffset(p - position);
            if (clampOffset.x != 0.0f) m_Velocity.x = 0.0f;
            if (clampOffset.y != 0.0f) m_Velocity.y = 0.0f;
            p += clampOffset;
        }
        if (!(p == position)) SetContentPosition(p);
    }
    // Read again so that the step above, and moves made by other components, are included.
    const Vec2 now = GetContentPosition();
    if (m_Dragging && m_Inertia && dt > 0.0f && m_HasPrevious) {
        const Vec2 frameVelocity = (now - m_PreviousPosition) / dt;
        // At 1/60 s the velocity moves a sixth of the way to this frame's value, which smooths
        // jitter. From 0.1 s upwards the cap takes the value whole instead of overshooting it.
        const float t = std::min(dt * kVelocityFollowRate, 1.0f);
        m_Velocity = m_Velocity + (frameVelocity - m_Velocity) * t;
    }
    // Also stored while no drag is running, so the first frame of a drag is compared with the
    // frame before it.
    m_PreviousPosition = now;
    m_HasPrevious = true;
}

// Ending the drag here makes later OnDrag calls do nothing until a new OnBeginDrag.
void ScrollView::OnDisable() {
    m_Dragging = false;
    m_Velocity = {};
}

// Settings only; drag state and velocity are left out.
void ScrollView::Reflect(FieldVisitor& v) {
    v.Field("m_Content", m_Content);
    v.Field("m_Viewport", m_Viewport);
    v.Field("m_Horizontal", m_Horizontal);
    v.Field("m_Vertical", m_Vertical);
    v.Field("m_MovementType", m_MovementType);
    v.Field("m_Elasticity", m_Elasticity);
    v.Field("m_Inertia", m_Inertia);
    v.Field("m_DecelerationRate", m_DecelerationRate);
    v.Field("m_ScrollSensitivity", m_ScrollSensitivity);
}

VELMAR_REGISTER_COMPONENT(ScrollView);

}  // namespace velmar
