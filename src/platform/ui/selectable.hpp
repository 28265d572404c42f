#pragma once
// Base of the controls a player presses or focuses with a controller: buttons and toggles. It carries the
// interactable flag, the navigation set-up and the colour tints of its target graphic.
#include <span>
#include <string_view>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_types.hpp"

namespace velmar {

class Graphic;
class RectTransform;

enum class UiNavigation : uint8_t { Automatic, None, Explicit };
enum class UiDirection : uint8_t { Up, Down, Left, Right };
std::span<const std::string_view> EnumNames(UiNavigation);

enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component, public UiPointerHandler {
public:
    // Interactable, enabled and on an active object.
    bool IsInteractable() const;
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    // Can take focus from controller navigation.
    bool IsNavigable() const { return m_Navigation != UiNavigation::None && IsInteractable(); }
    RectTransform* GetRectTransform() const;
    // The graphic tinted by the state: m_TargetGraphic, else the first graphic on this object.
    Graphic* GetTargetGraphic() const;

    // The controller's south button or Enter on the focused control.
    virtual void OnSubmit() {}

    SelectionState GetState() const;
    // Called by the UI system as pointers press, hover and focus this control.
    void SetHovered(bool hovered) { m_Hovered = hovered; }
    void SetSelected(bool selected) { m_Selected = selected; }
    void AddPress() { ++m_Presses; }
    void RemovePress() {
        if (m_Presses > 0) --m_Presses;
    }
    // Sets the target graphic's tint for the current state.
    void ApplyTint() const;

    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    bool m_Interactable = true;
    UiNavigation m_Navigation = UiNavigation::Automatic;
    // With Explicit navigation: where each direction goes (missing: nowhere).
    Ref<Selectable> m_SelectOnUp;
    Ref<Selectable> m_SelectOnDown;
    Ref<Selectable> m_SelectOnLeft;
    Ref<Selectable> m_SelectOnRight;
    Ref<Graphic> m_TargetGraphic;
    Color m_NormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_HighlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color m_PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color m_SelectedColor{0.90f, 0.90f, 0.70f, 1.0f};
    Color m_DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

private:
    bool m_Hovered = false;
    bool m_Selected = false;
    int m_Presses = 0;
};

}  // namespace velmar
