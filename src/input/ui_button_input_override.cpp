/*
 * Turns an on-screen button's press and release into override calls on one ButtonInput, looked up
 * by name when the component is created. Later calls go through that stored reference and do
 * nothing if it is empty. m_HasTaken records that a press or release was pushed, so EndOverride
 * acts only on an input taken here.
 */
#include "input/ui_button_input_override.hpp"

#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void UIButtonInputOverride::OnCreate() {
    PlayerInput* input = m_PlayerInput.Get();
    if (!input) {
        Log::Error(std::string(ComponentRegistry::Get().NameOf(*this)) + " on \"" +
                   GetSceneObject().GetName() +
                   "\": m_PlayerInput is not set; the on-screen button does nothing");
        return;
    }
    m_Button = input->GetButton(m_InputOverrideName);
}

void UIButtonInputOverride::GuiButtonDown() {
    ButtonInput* b = m_Button.Get();
    if (!b) return;
    b->SetOverride(true, true);
    m_HasTaken = true;
}

void UIButtonInputOverride::GuiButtonUp() {
    ButtonInput* b = m_Button.Get();
    if (!b) return;
    b->SetOverride(true, false);
    // A release without an earlier press takes the input too, so EndOverride still has to hand it
    // back.
    m_HasTaken = true;
}

void UIButtonInputOverride::EndOverride() {
    ButtonInput* b = m_Button.Get();
    if (!b || !m_HasTaken) return;
    // The release edge first, so nothing stays held when the device takes over.
    b->SetOverride(true, false);
    b->SetOverride(false, false);
    m_HasTaken = false;
}

void UIButtonInputOverride::Reflect(FieldVisitor& v) {
    v.Field("m_PlayerInput", m_PlayerInput);
    v.Field("m_InputOverrideName", m_InputOverrideName);
}

VELMAR_REGISTER_COMPONENT(UIButtonInputOverride);
VELMAR_REGISTER_METHOD(UIButtonInputOverride, GuiButtonDown);
VELMAR_REGISTER_METHOD(UIButtonInputOverride, GuiButtonUp);

}  // namespace velmar
