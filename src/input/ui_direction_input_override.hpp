#pragma once
// Drives a direction input of a PlayerInput from on-screen arrows: scene data binds each arrow's press and
// release to its pair of methods. Each arrow is one held flag, and the input is right − left (and up − down,
// for ladders and nets), so a lost or repeated press or release never leaves the hero running: two fingers
// on one arrow are one hold, and a release without a press does nothing. The direction input normalises the
// value, so any held arrow reads as full deflection; left and right together cancel.
#include <string>

#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class UIDirectionInputOverride : public Component {
public:
    // The instance that started last.
    static Ref<UIDirectionInputOverride> ui;

    void LeftGuiButtonDown() { SetHeld(m_Held.left, true); }
    void LeftGuiButtonUp() { SetHeld(m_Held.left, false); }
    void RightGuiButtonDown() { SetHeld(m_Held.right, true); }
    void RightGuiButtonUp() { SetHeld(m_Held.right, false); }
    void UpGuiButtonDown() { SetHeld(m_Held.up, true); }
    void UpGuiButtonUp() { SetHeld(m_Held.up, false); }
    void DownGuiButtonDown() { SetHeld(m_Held.down, true); }
    void DownGuiButtonUp() { SetHeld(m_Held.down, false); }
    // Lets go of every arrow and gives the input back to the device, if this override took it.
    void EndOverride();
    DirectionInput* GetDirectionInput() const { return m_Direction.Get(); }

    void Reflect(FieldVisitor& v) override;
    // Looks the input up when the control first comes to life: a set of controls a level never shows
    // asks for nothing.
    void OnCreate() override;
    void OnFirstStep() override;
    // A hidden or switched-off set of arrows holds nothing.
    void OnDisable() override;

    // Level data.
    Ref<PlayerInput> m_PlayerInput;
    std::string m_InputOverrideName;
    // The value pushed to the input: (right − left, up − down).
    Vec2 m_CurrentInput;

private:
    struct HeldArrows {
        bool left = false;
        bool right = false;
        bool up = false;
        bool down = false;
    };
    void SetHeld(bool& arrow, bool held);
    void Push();

    HeldArrows m_Held;
    Ref<DirectionInput> m_Direction;
    bool m_HasTaken = false;
};

}  // namespace velmar
