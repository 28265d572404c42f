/*
 * Reduces hover, focus, press count and the interactable flag to a single state and colours the
 * target graphic to match. The setters only record input, GetState derives the state afresh on
 * each call, and ApplyTint hands the matching colour to the graphic. A change therefore becomes
 * visible only once ApplyTint runs again.
 */
#include "platform/ui/selectable.hpp"

#include "platform/scene.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"

namespace velmar {

namespace {
constexpr std::string_view kNavigationNames[] = {"Automatic", "None", "Explicit"};
}

std::span<const std::string_view> EnumNames(UiNavigation) { return kNavigationNames; }

bool Selectable::IsInteractable() const { return m_Interactable && IsActiveAndEnabled(); }

RectTransform* Selectable::GetRectTransform() const { return GetSceneObject().GetComponent<RectTransform>(); }

Graphic* Selectable::GetTargetGraphic() const {
    if (Graphic* g = m_TargetGraphic.Get()) return g;
    return GetSceneObject().GetComponent<Graphic>();
}

// The order of the tests is the priority: a control that is hovered, focused and pressed reports
// Pressed. Presses are counted, so with two pointers down, releasing one leaves it Pressed.
SelectionState Selectable::GetState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_Presses > 0) return SelectionState::Pressed;
    if (m_Selected) return SelectionState::Selected;
    if (m_Hovered) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTint() const {
    Graphic* g = GetTargetGraphic();
    if (!g) return;
    switch (GetState()) {
        case SelectionState::Normal:
            g->SetStateTint(m_NormalColor);
            break;
        case SelectionState::Highlighted:
            g->SetStateTint(m_HighlightedColor);
            break;
        case SelectionState::Pressed:
            g->SetStateTint(m_PressedColor);
            break;
        case SelectionState::Selected:
            g->SetStateTint(m_SelectedColor);
            break;
        case SelectionState::Disabled:
            g->SetStateTint(m_DisabledColor);
            break;
    }
}

// Dropping the presses keeps the control from coming back as Pressed. A release that arrives
// afterwards does no harm, because RemovePress stops at zero. The focus flag is kept.
void Selectable::OnDisable() {
    m_Hovered = false;
    m_Presses = 0;
}

void Selectable::Reflect(FieldVisitor& v) {
    v.Field("m_Interactable", m_Interactable);
    v.Field("m_Navigation", m_Navigation);
    v.Field("m_SelectOnUp", m_SelectOnUp);
    v.Field("m_SelectOnDown", m_SelectOnDown);
    v.Field("m_SelectOnLeft", m_SelectOnLeft);
    v.Field("m_SelectOnRight", m_SelectOnRight);
    v.Field("m_TargetGraphic", m_TargetGraphic);
    v.Field("m_NormalColor", m_NormalColor);
    v.Field("m_HighlightedColor", m_HighlightedColor);
    v.Field("m_PressedColor", m_PressedColor);
    v.Field("m_SelectedColor", m_SelectedColor);
    v.Field("m_DisabledColor", m_DisabledColor);
}

}  // namespace velmar
