#pragma once
// A pressable control. Scene data wires its click, press and release to named component methods; on-screen
// controls (direction arrows, jump) use the press and release lists, menus the click list.
#include <functional>
#include <vector>

#include "platform/ui/selectable.hpp"

namespace velmar {

class Button : public Selectable {
public:
    // Calls the click listeners when interactable; false (nothing called) otherwise.
    bool Click();
    bool IsHeld() const { return !m_HeldPointers.empty(); }
    // Code listeners; skipped once `owner` is gone.
    void AddClickListener(Component& owner, std::function<void()> call);
    void RemoveClickListeners(const Component& owner);

    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerClick(const UiPointerEvent& e) override;
    void OnSubmit() override { Click(); }

    void OnCreate() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    std::vector<UiListener> m_OnClick;
    // Called when the first pointer presses the button and when the last one lets go, so two fingers on
    // one control read as one hold.
    std::vector<UiListener> m_OnPointerDown;
    std::vector<UiListener> m_OnPointerUp;

private:
    void Release(int64_t pointerId, bool quiet);

    std::vector<UiCallback> m_ClickCallbacks;
    // Pointers whose press this button answered: each gets its release, so a held on-screen control never
    // stays held, even when the button turns non-interactable or inactive in between.
    std::vector<int64_t> m_HeldPointers;
};

}  // namespace velmar
