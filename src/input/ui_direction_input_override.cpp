/*
 * Turns four on-screen arrows into one override vector on a DirectionInput looked up by name at
 * creation. Each arrow event goes through SetHeld, which changes one flag, recomputes the vector
 * from all four and pushes it. m_HasTaken is set by the first push that reaches an input; until
 * then OnDisable and EndOverride only clear the local state.
 */
#include "input/ui_direction_input_override.hpp"

#include "platform/class_wide.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

Ref<UIDirectionInputOverride> UIDirectionInputOverride::ui;
VELMAR_CLASS_WIDE_FIELD(UIDirectionInputOverride::ui);

void UIDirectionInputOverride::OnCreate() {
    PlayerInput* input = m_PlayerInput.Get();
    if (!input) {
        Log::Error("UIDirectionInputOverride on \"" + GetSceneObject().GetName() +
                   "\": m_PlayerInput is not set; the on-screen arrows do nothing");
        return;
    }
    m_Direction = input->GetDirectionInput(m_InputOverrideName);
}

void UIDirectionInputOverride::OnFirstStep() { ui = this; }

void UIDirectionInputOverride::SetHeld(bool& arrow, bool held) {
    // The reference must be to a field of m_Held, since the sums below read the flags and not the
    // argument. With right held, pressing left gives x = 1 - 1 = 0; letting go of left gives 1
    // again.
    arrow = held;
    m_CurrentInput = {(m_Held.right ? 1.0f : 0.0f) - (m_Held.left ? 1.0f : 0.0f),
                      (m_Held.up ? 1.0f : 0.0f) - (m_Held.down ? 1.0f : 0.0f)};
    Push();
}

void UIDirectionInputOverride::Push() {
    DirectionInput* d = m_Direction.Get();
    if (!d) return;
    d->SetOverride(true, m_CurrentInput);
    m_HasTaken = true;
}

void UIDirectionInputOverride::OnDisable() {
    // The flags must be cleared along with the vector, or an arrow held at this moment would count
    // again at the next SetHeld.
    m_Held = {};
    m_CurrentInput = Vec2::Zero();
    // Only an input this override already drives is stopped; being switched off takes nothing over.
    if (m_HasTaken) Push();
}

void UIDirectionInputOverride::EndOverride() {
    m_Held = {};
    m_CurrentInput = Vec2::Zero();
    DirectionInput* d = m_Direction.Get();
    if (!d || !m_HasTaken) return;
    d->SetOverride(true, Vec2::Zero());
    d->SetOverride(false, Vec2::Zero());
    m_HasTaken = false;
}

void UIDirectionInputOverride::Reflect(FieldVisitor& v) {
    v.Field("m_PlayerInput", m_PlayerInput);
    v.Field("m_InputOverrideName", m_InputOverrideName);
    v.Field("m_CurrentInput", m_CurrentInput);
}

VELMAR_REGISTER_COMPONENT(UIDirectionInputOverride);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, LeftGuiButtonDown);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, LeftGuiButtonUp);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, RightGuiButtonDown);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, RightGuiButtonUp);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, UpGuiButtonDown);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, UpGuiButtonUp);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, DownGuiButtonDown);
VELMAR_REGISTER_METHOD(UIDirectionInputOverride, DownGuiButtonUp);

}  // namespace velmar
