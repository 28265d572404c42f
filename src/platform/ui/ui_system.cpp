/*
 * Turns device events into presses, drags, clicks and focus moves, and draws the canvases. Events
 * wait in a queue until OnFrameBegin, which handles them in order and then repeats a held stick.
 * CollectElements walks the canvases into one back-to-front list; Draw follows it forwards and
 * Raycast backwards, so what is drawn on top is hit first. Each pointer keeps its own press and
 * drag targets until release, while keys and controller share one focused Selectable. Objects held
 * between events are kept as Refs and may read back as null.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_mask.hpp"
#include "platform/ui/ui_icons.hpp"
#include "platform/ui/ui_pictures.hpp"
#include "platform/ui/ui_sprites.hpp"

namespace velmar {

namespace {

// Tops of controls closer than this (pixels) count as one row when picking the first focus.
constexpr float kSameRowTolerance = 1.0f;

// The right and bottom edges are outside, so of two controls side by side only one claims their
// shared edge, and an empty rectangle contains nothing.
bool Contains(const ScreenRect& r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// Rectangles that do not meet get a size of 0, not a negative one: 0..10 and 20..30 give x0 = 20
// and x1 = 10, so width 0, which Contains rejects for any point.
ScreenRect IntersectScreen(const ScreenRect& a, const ScreenRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Usable(const Component* c) { return c && c->IsAlive() && c->IsActiveAndEnabled(); }

// The first object from `o` up through its parents with a usable component implementing H.
template <class H>
SceneObject* FindHandlerUp(SceneObject* o) {
    for (; o; o = o->GetParent()) {
        for (const auto& c : o->GetAllComponents()) {
            // A disabled handler is passed over, so the search goes on to its parents. The object
            // is returned, not the component, because Deliver calls each matching handler on it.
            if (Usable(c.get()) && dynamic_cast<H*>(c.get())) return o;
        }
    }
    return nullptr;
}

// Calls `f` on every live handler H of the object. `onlyEnabled` false still reaches disabled ones, so that
// releases and drag ends are never lost.
template <class H, class F>
void Deliver(SceneObject* o, bool onlyEnabled, F f) {
    if (!o) return;
    // A handler may add or destroy components, so the list is copied first and each Ref is read
    // again just before its call.
    std::vector<Ref<Component>> components;
    for (const auto& c : o->GetAllComponents()) components.emplace_back(c.get());
    for (const Ref<Component>& ref : components) {
        Component* c = ref.Get();
        if (!c || (onlyEnabled && !c->IsActiveAndEnabled())) continue;
        if (H* h = dynamic_cast<H*>(c)) f(*h);
    }
}

Canvas* RootCanvasOf(const SceneObject& o) {
    Canvas* root = nullptr;
    for (const SceneObject* p = &o; p; p = p->GetParent()) {
        // No early exit: a later match is higher up, so the last one found is the root. It may be
        // disabled; NavigableSelectables checks for that.
        if (Canvas* c = p->GetComponent<Canvas>()) root = c;
    }
    return root;
}

bool InList(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

Vec2 Center(const ScreenRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

}  // namespace

UiNavigationKeys UiNavigationKeys::FromBindings(const BindingTable& bindings) {
    UiNavigationKeys k;
    const auto addAxis = [&](std::string_view name, std::vector<std::string>& negative,
                             std::vector<std::string>& positive, std::vector<std::string>& stick) {
        auto it = bindings.axes.find(name);
        if (it == bindings.axes.end()) return;
        for (const auto* pairs : {&it->second.keys, &it->second.controllerButtons}) {
            for (const AxisButtonPair& p : *pairs) {
                if (!p.negative.empty()) negative.push_back(p.negative);
                if (!p.positive.empty()) positive.push_back(p.positive);
            }
        }
        // An inverted stick would steer the focus backwards; the UI reads sticks as they report (+y up).
        for (const ControllerAxisSource& a : it->second.controllerAxes) {
            if (!a.invert) stick.push_back(a.axis);
        }
    };
    addAxis("Horizontal", k.left, k.right, k.stickX);
    addAxis("Vertical", k.down, k.up, k.stickY);
    if (auto it = bindings.buttons.find("Submit"); it != bindings.buttons.end()) {
        k.submit = it->second.keys;
        k.submit.insert(k.submit.end(), it->second.controllerButtons.begin(),
                        it->second.controllerButtons.end());
    }
    return k;
}

UiSystem::UiSystem(Engine& engine) : m_Engine(engine) {
    AddUiSprites(m_Sprites, kNoTexture);
    AddUiPictures(m_Sprites, kNoTexture);
    AddUiIcons(m_Sprites, kNoTexture);
}

void UiSystem::AttachRenderer(Renderer& renderer) {
    // Repeated calls with the same renderer do nothing; a different one gets textures of its own,
    // and the sprites are then replaced to use those.
    if (m_SpriteRenderer == &renderer) return;
    m_SpriteRenderer = &renderer;
    AddUiSprites(m_Sprites, renderer.CreateTexture(GenerateUiSpriteAtlas()));
    AddUiPictures(m_Sprites, renderer.CreateTexture(GenerateUiPictureAtlas()));
    AddUiIcons(m_Sprites, renderer.CreateTexture(GenerateUiIconAtlas()));
}

UiSystem& UseUi(Engine& engine) {
    if (UiSystem* ui = engine.GetService<UiSystem>()) return *ui;
    return engine.AddService(std::make_unique<UiSystem>(engine));
}

void UiSystem::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    m_ScreenSize = {static_cast<float>(width), static_cast<float>(height)};
}

void UiSystem::OnDeviceEvent(const DeviceEvent& event) { m_Queue.push_back(event); }

void UiSystem::ProcessEvents() {
    while (!m_Queue.empty()) {
        const DeviceEvent e = std::move(m_Queue.front());
        m_Queue.pop_front();
        HandleEvent(e);
    }
}

void UiSystem::OnFrameBegin(Engine& /*engine*/) {
    // Events come first, so a stick let go this frame stops before it can repeat. At most one
    // repeat is sent per frame, and the next time advances by the interval rather than from now,
    // so uneven frames do not stretch the rhythm.
    ProcessEvents();
    if (m_StickDirection >= 0 && m_Engine.GetClock().GetRealTime() >= m_StickNextRepeat) {
        Navigate(static_cast<UiDirection>(m_StickDirection));
        m_StickNextRepeat += m_RepeatInterval;
    }
}

UiSystem::PointerState& UiSystem::Pointer(int64_t id, bool touch) {
    for (PointerState& p : m_Pointers) {
        // Ids are compared together with the kind, so a mouse and a finger that share an id keep
        // separate states.
        if (p.id == id && p.touch == touch) return p;
    }
    PointerState p;
    p.id = id;
    p.touch = touch;
    m_Pointers.push_back(p);
    return m_Pointers.back();
}

void UiSystem::HandleEvent(const DeviceEvent& e) {
    const Vec2 position{e.x, e.y};
    const bool touch = e.pointer == PointerKind::Touch;
    switch (e.type) {
        case DeviceEventType::PointerDown:
            m_LastInputKind = UiInputKind::Pointer;
            if (!touch && e.name != "Left") return;
            if (!touch) m_MousePosition = position;
            OnPress(Pointer(e.pointerId, touch), position);
            break;
        case DeviceEventType::PointerUp: {
            if (!touch && e.name != "Left") return;
            PointerState& p = Pointer(e.pointerId, touch);
            if (p.down) OnRelease(p, position, false);
            break;
        }
        case DeviceEventType::PointerMove:
            if (!touch) m_MousePosition = position;
            OnMove(Pointer(e.pointerId, touch), position);
            break;
        case DeviceEventType::Wheel: {
            // A wheel event's x and y are scroll amounts, so the place comes from the last mouse
            // position. The innermost usable ScrollView takes the scroll and the walk stops there.
            SceneObject* o = Raycast(m_MousePosition);
            for (; o; o = o->GetParent()) {
                ScrollView* view = o->GetComponent<ScrollView>();
                if (Usable(view)) {
                    view->OnScroll({e.x, e.y});
                    break;
                }
            }
            break;
        }
        case DeviceEventType::KeyDown:
        case DeviceEventType::ControllerButtonDown:
            m_LastInputKind = UiInputKind::KeysOrController;
            // Submit first: a key bound to both (none by default) clicks rather than moves.
            if (InList(m_Keys.submit, e.name)) {
                // A held key may repeat moves but not clicks.
                if (!e.repeat) Submit();
            } else if (InList(m_Keys.up, e.name)) {
                Navigate(UiDirection::Up);
            } else if (InList(m_Keys.down, e.name)) {
                Navigate(UiDirection::Down);
            } else if (InList(m_Keys.left, e.name)) {
                Navigate(UiDirection::Left);
            } else if (InList(m_Keys.right, e.name)) {
                Navigate(UiDirection::Right);
            }
            break;
        case DeviceEventType::ControllerAxis:
            // A resting stick's small drift is not use.
            if (std::fabs(e.value) >= m_StickThreshold) m_LastInputKind = UiInputKind::KeysOrController;
            OnStick(e);
            break;
        case DeviceEventType::Resize:
            SetScreenSize(e.width, e.height);
            break;
        case DeviceEventType::FocusLost:
        case DeviceEventType::ControllerRemoved:
            // Only lost focus cancels presses; a removed controller leaves pointers alone. The
            // stick is centred in both cases, since its return may go unreported and the repeat
            // would run on.
            if (e.type == DeviceEventType::FocusLost) ReleaseAll();
            m_Stick = {};
            m_StickDirection = -1;
            break;
        default:
            break;
    }
}

UiPointerEvent UiSystem::MakeEvent(const PointerState& p, Vec2 position) const {
    UiPointerEvent e;
    e.pointerId = p.id;
    e.touch = p.touch;
    e.position = position;
    // Measured against the previous position, so callers build the event before they store the new
    // one; otherwise the delta would be zero.
    e.delta = position - p.lastPosition;
    e.pressPosition = p.pressPosition;
    return e;
}

void UiSystem::OnPress(PointerState& p, Vec2 position) {
    // A second press without a release ends the first as cancelled, so its target gets OnPointerUp
    // but no click.
    if (p.down) OnRelease(p, p.lastPosition, true);
    p.down = true;
    p.dragging = false;
    p.pressPosition = position;
    p.lastPosition = position;
    SceneObject* hit = Raycast(position);
    // Looked up separately, so they may differ: with a button inside a scrolling list, the press
    // can go to the button and the drag to the list.
    p.pressed = FindHandlerUp<UiPointerHandler>(hit);
    p.drag = FindHandlerUp<UiDragHandler>(hit);
    // Focus belongs to the controller and keyboard; a tap on the UI drops it.
    if (hit) SetSelected(nullptr);
    const UiPointerEvent e = MakeEvent(p, position);
    Deliver<UiPointerHandler>(p.pressed.Get(), true, [&](UiPointerHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::OnMove(PointerState& p, Vec2 position) {
    if (!p.down) {
        if (!p.touch) m_Hovered = FindHandlerUp<UiPointerHandler>(Raycast(position));
        p.lastPosition = position;
        return;
    }
    const UiPointerEvent e = MakeEvent(p, position);
    SceneObject* drag = p.drag.Get();
    // Measured from the press, so slow small moves add up until they reach the threshold. The move
    // that reaches it sends OnBeginDrag and then OnDrag with the same event.
    if (!p.dragging && drag && (position - p.pressPosition).Length() >= m_DragThreshold) {
        p.dragging = true;
        Deliver<UiDragHandler>(drag, true, [&](UiDragHandler& h) { h.OnBeginDrag(e); });
    }
    if (p.dragging) Deliver<UiDragHandler>(drag, true, [&](UiDragHandler& h) { h.OnDrag(e); });
    p.lastPosition = position;
}

void UiSystem::OnRelease(PointerState& p, Vec2 position, bool cancelled) {
    const UiPointerEvent e = MakeEvent(p, position);
    SceneObject* pressed = p.pressed.Get();
    const bool wasDragging = p.dragging;
    SceneObject* drag = p.drag.Get();
    // State is cleared before a handler runs, so one that calls back finds this pointer up and
    // cannot release it twice. That is why the targets were read out above.
    p.down = false;
    p.dragging = false;
    p.pressed.Reset();
    p.drag.Reset();
    p.lastPosition = position;
    Deliver<UiPointerHandler>(pressed, false, [&](UiPointerHandler& h) { h.OnPointerUp(e); });
    // A click needs a release over the object that was pressed, no drag in between, and an object
    // that outlived OnPointerUp. So dragging a list by one of its buttons does not click that
    // button.
    if (!cancelled && !wasDragging && pressed && pressed->IsAlive() &&
        FindHandlerUp<UiPointerHandler>(Raycast(position)) == pressed) {
        Deliver<UiPointerHandler>(pressed, true, [&](UiPointerHandler& h) { h.OnPointerClick(e); });
    }
    if (wasDragging) Deliver<UiDragHandler>(drag, false, [&](UiDragHandler& h) { h.OnEndDrag(e); });
}

void UiSystem::ReleaseAll() {
    for (PointerState& p : m_Pointers) {
        if (p.down) OnRelease(p, p.lastPosition, true);
    }
}

bool UiSystem::IsPointerCaptured(int64_t pointerId) const {
    for (const PointerState& p : m_Pointers) {
        // True from press to release if the press found a handler, wherever the pointer has moved
        // since; a press on a plain graphic without one does not capture.
        if (p.id == pointerId && p.down && (p.pressed || p.drag)) return true;
    }
    return false;
}

void UiSystem::OnStick(const DeviceEvent& e) {
    if (InList(m_Keys.stickX, e.name)) {
        // One event carries one axis, so the other keeps its last value and the direction is
        // judged from both.
        m_Stick.x = e.value;
    } else if (InList(m_Keys.stickY, e.name)) {
        m_Stick.y = e.value;
    } else {
        return;
    }
    int direction = -1;
    if (std::max(std::fabs(m_Stick.x), std::fabs(m_Stick.y)) >= m_StickThreshold) {
        // Axes report +y up.
        if (std::fabs(m_Stick.x) > std::fabs(m_Stick.y)) {
            direction = static_cast<int>(m_Stick.x > 0.0f ? UiDirection::Right : UiDirection::Left);
        } else {
            direction = static_cast<int>(m_Stick.y > 0.0f ? UiDirection::Up : UiDirection::Down);
        }
    }
    // An unchanged direction is left to OnFrameBegin's repeat. A new one moves at once and waits
    // m_RepeatDelay before repeating; a centred stick gives -1, which ends the repeat.
    if (direction == m_StickDirection) return;
    m_StickDirection = direction;
    if (direction >= 0) {
        Navigate(static_cast<UiDirection>(direction));
        m_StickNextRepeat = m_Engine.GetClock().GetRealTime() + m_RepeatDelay;
    }
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : m_Engine.GetActiveScene().FindComponents<Canvas>()) {
        if (!c->IsActiveAndEnabled()) continue;
        const SceneObject* parent = c->GetSceneObject().GetParent();
        // A canvas inside another is reached by the walk from its root, so listing it here would
        // draw it twice.
        if (parent && parent->GetComponentInParent<Canvas>()) continue;
        roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->m_SortOrder < b->m_SortOrder; });
    return roots;
}

std::vector<UiElement> UiSystem::CollectElements() const {
    std::vector<UiElement> out;
    struct Walker {
        std::vector<UiElement>& out;
        void Walk(SceneObject& o, Canvas* canvas, const UiRect& parentRect, bool clipped, ScreenRect clip) {
            if (!o.IsActiveInHierarchy()) return;
            UiRect rect = parentRect;
            Canvas* own = o.GetComponent<Canvas>();
            if (own && own->IsEnabled()) {
                canvas = own;
                rect = own->GetRect();
            }
            RectTransform* rt = o.GetComponent<RectTransform>();
            if (rt && !own) rect = rt->ComputeRect(parentRect);
            // Listed before its children, so they are drawn over it, and before its own mask is
            // applied, so a mask clips what is inside it and not itself. An object with neither
            // part is left out but passes its parent's rectangle on.
            if (rt || own) out.push_back({&o, rt, canvas, rect, clipped, clip});
            if (const UiMask* mask = o.GetComponent<UiMask>(); mask && mask->IsEnabled()) {
                const ScreenRect r = canvas->ToScreen(rect);
                // Nested masks narrow the clip: 50..150 inside 0..100 leaves 50..100. `clip` is a
                // copy, so siblings of this object keep the outer one.
                clip = clipped ? IntersectScreen(clip, r) : r;
                clipped = true;
            }
            for (SceneObject* child : o.GetChildren()) Walk(*child, canvas, rect, clipped, clip);
        }
    } walker{out};
    for (Canvas* c : RootCanvases()) walker.Walk(c->GetSceneObject(), c, c->GetRect(), false, {});
    return out;
}

SceneObject* UiSystem::Raycast(Vec2 screenPoint) const {
    const std::vector<UiElement> elements = CollectElements();
    // Clips are in screen pixels and rectangles in canvas units, hence the conversion between the
    // two tests. A raycast target without a handler is still returned, so it shields the controls
    // beneath it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->clipped && !Contains(it->clip, screenPoint)) continue;
        const Vec2 p = it->canvas->FromScreen(screenPoint);
        if (!it->canvasRect.Contains(p)) continue;
        for (const auto& c : it->object->GetAllComponents()) {
            const auto* g = dynamic_cast<const Graphic*>(c.get());
            if (Usable(g) && g->m_RaycastTarget) return it->object;
        }
    }
    return nullptr;
}

SceneObject* UiSystem::PressTargetAt(Vec2 screenPoint) const {
    return FindHandlerUp<UiPointerHandler>(Raycast(screenPoint));
}

void UiSystem::SetSelected(Selectable* selectable) { m_Selected = selectable; }

std::vector<Selectable*> UiSystem::NavigableSelectables() const {
    std::vector<Selectable*> all;
    const Canvas* top = nullptr;
    for (Selectable* s : m_Engine.GetActiveScene().FindComponents<Selectable>()) {
        if (!s->IsNavigable() || !s->GetRectTransform()) continue;
        const Canvas* root = RootCanvasOf(s->GetSceneObject());
        if (!Usable(root)) continue;
        all.push_back(s);
        // Only canvases with a navigable control compete, so a panel of mere text leaves the focus
        // with the canvas below. On equal orders the one found later wins.
        if (!top || root->m_SortOrder >= top->m_SortOrder) top = root;
    }
    // Focus stays on the topmost canvas that has controls: a panel over the game takes the controller.
    std::erase_if(all, [&](Selectable* s) { return RootCanvasOf(s->GetSceneObject()) != top; });
    return all;
}

Selectable* UiSystem::FindInDirection(const Selectable& from, UiDirection direction) const {
    if (from.m_Navigation == UiNavigation::Explicit) {
        const Ref<Selectable>* target = nullptr;
        switch (direction) {
            case UiDirection::Up:
                target = &from.m_SelectOnUp;
                break;
            case UiDirection::Down:
                target = &from.m_SelectOnDown;
                break;
            case UiDirection::Left:
                target = &from.m_SelectOnLeft;
                break;
            case UiDirection::Right:
                target = &from.m_SelectOnRight;
                break;
        }
        // Explicit links replace the search: an unset or unusable link gives no target and does
        // not fall back on geometry.
        Selectable* s = target->Get();
        return s && s->IsNavigable() ? s : nullptr;
    }
    // Screen space, y down.
    Vec2 dir;
    switch (direction) {
        case UiDirection::Up:
            dir = {0.0f, -1.0f};
            break;
        case UiDirection::Down:
            dir = {0.0f, 1.0f};
            break;
        case UiDirection::Left:
            dir = {-1.0f, 0.0f};
            break;
        case UiDirection::Right:
            dir = {1.0f, 0.0f};
            break;
    }
    const Vec2 origin = Center(from.GetRectTransform()->GetScreenRect());
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : NavigableSelectables()) {
        if (s == &from) continue;
        const Vec2 v = Center(s->GetRectTransform()->GetScreenRect()) - origin;
        const float along = v.x * dir.x + v.y * dir.y;
        // Controls behind or exactly beside are out, and so is one with the same centre, which
        // would divide by zero below.
        if (along <= 0.0f) continue;
        // Prefers near controls straight ahead over far or sideways ones.
        const float score = along / v.SqrLength();
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

bool UiSystem::Navigate(UiDirection direction) {
    const std::vector<Selectable*> candidates = NavigableSelectables();
    Selectable* current = m_Selected.Get();
    // A focus left under a newly shown panel (or hidden, or disabled) starts over on the top canvas.
    if (current && std::find(candidates.begin(), candidates.end(), current) != candidates.end()) {
        Selectable* next = FindInDirection(*current, direction);
        if (next) SetSelected(next);
        return next != nullptr;
    }
    // Starting over, a control scrolled out of its mask's view (another page of a pager) is no start: the
    // focus would drag its view away from what the player is looking at.
    std::vector<const SceneObject*> hidden;
    for (const UiElement& el : CollectElements()) {
        if (!el.clipped || !el.rect) continue;
        const ScreenRect r = el.rect->GetScreenRect();
        // Judged by the control's centre, so one cut by the mask's edge still counts as visible
        // while its middle shows.
        if (!Contains(el.clip, {r.x + r.width * 0.5f, r.y + r.height * 0.5f})) hidden.push_back(el.object);
    }
    const auto visible = [&](const Selectable* s) {
        return std::find(hidden.begin(), hidden.end(), &s->GetSceneObject()) == hidden.end();
    };
    const bool anyVisible = std::any_of(candidates.begin(), candidates.end(), visible);
    Selectable* first = nullptr;
    ScreenRect firstRect;
    for (Selectable* s : candidates) {
        if (anyVisible && !visible(s)) continue;
        const ScreenRect r = s->GetRectTransform()->GetScreenRect();
        // Picks the first control in reading order; the direction pressed plays no part. Tops at
        // 100.0 and 100.4 count as one row, so there the control further left wins.
        if (!first || r.y < firstRect.y - kSameRowTolerance ||
            (std::fabs(r.y - firstRect.y) <= kSameRowTolerance && r.x < firstRect.x)) {
            first = s;
            firstRect = r;
        }
    }
    SetSelected(first);
    return first != nullptr;
}

bool UiSystem::Submit() {
    Selectable* s = m_Selected.Get();
    if (!s || !s->IsInteractable()) return false;
    s->OnSubmit();
    return true;
}

void UiSystem::ApplyTints() const {
    // Both states are set again on each Selectable at every draw, so a change of focus or hover
    // needs no notice of its own. Hover compares objects, as Raycast finds an object; focus
    // compares the component.
    const SceneObject* hovered = m_Hovered.Get();
    const Selectable* selected = m_Selected.Get();
    for (Selectable* s : m_Engine.GetActiveScene().FindComponents<Selectable>()) {
        s->SetHovered(hovered == &s->GetSceneObject());
        s->SetSelected(selected == s);
        s->ApplyTint();
    }
}

void UiSystem::Draw(DrawList& list) const {
    ApplyTints();
    for (const UiElement& el : CollectElements()) {
        const UiMask* mask = el.object->GetComponent<UiMask>();
        // Skips only the mask's own graphics: its children are separate entries and still come
        // clipped. The test must stay ahead of PushUiClip, or a clip would be left without its
        // pop.
        if (mask && mask->IsEnabled() && !mask->m_ShowMaskGraphic) continue;
        if (el.clipped) list.PushUiClip(el.clip);
        UiDrawContext context{list, *el.canvas, m_Sprites};
        for (const auto& c : el.object->GetAllComponents()) {
            const auto* g = dynamic_cast<const Graphic*>(c.get());
            if (Usable(g)) g->Draw(context, el.canvasRect);
        }
        if (el.clipped) list.PopUiClip();
    }
}

}  // namespace velmar
