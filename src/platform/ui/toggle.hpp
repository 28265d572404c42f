#pragma once
// An on/off switch (sound channels, options). Each change calls the value-changed listeners; a scene-data
// listener with an empty argument receives the new state as "true" or "false".
#include <functional>
#include <vector>

#include "platform/ui/selectable.hpp"

namespace velmar {

class Toggle : public Selectable {
public:
    bool IsOn() const { return m_IsOn; }
    // Notifies the listeners when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Flips the state when interactable; false (no change) otherwise.
    bool Click();
    void AddValueChangedListener(Component& owner, std::function<void(bool)> call);

    void OnPointerClick(const UiPointerEvent& e) override;
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnSubmit() override { Click(); }

    void OnCreate() override;
    void Reflect(FieldVisitor& v) override;

    bool m_IsOn = true;
    // Shown while on (the check mark).
    Ref<Component> m_Graphic;
    std::vector<UiListener> m_OnValueChanged;

private:
    void ShowGraphic() const;
    struct BoolCallback {
        Ref<Component> owner;
        std::function<void(bool)> call;
    };
    std::vector<BoolCallback> m_Callbacks;
    std::vector<int64_t> m_HeldPointers;
};

}  // namespace velmar
