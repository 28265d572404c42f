/*
 * Answers questions about the "Move" direction and the "Crouch" button for a module, turning a
 * missing input into a neutral answer so that callers need no null check, except with
 * FindMoveInput.
 */
#include "abilities/module_inputs.hpp"

#include "input/input_element.hpp"

namespace velmar {

DirectionInput* FindMoveInput(const AbilityModule& a_Module) { return a_Module.GetDirInput("Move"); }

bool IsMovePointingDown(const AbilityModule& a_Module) {
    const DirectionInput* move = FindMoveInput(a_Module);
    return move && move->m_Direction == InputDirection::Down;
}

bool IsMovePointing(const AbilityModule& a_Module, Vec2 a_Direction) {
    const DirectionInput* move = FindMoveInput(a_Module);
    return move && move->IsInThisDirection(a_Direction);
}

Vec2 GetMoveInput(const AbilityModule& a_Module) {
    const DirectionInput* move = FindMoveInput(a_Module);
    return move ? move->m_ClampedInput : Vec2::Zero();
}

// Looks at the button alone; a downward "Move" does not count here.
bool IsCrouchHeld(const AbilityModule& a_Module) {
    if (!a_Module.DoesInputExist("Crouch")) return false;
    const ButtonInput* crouch = a_Module.GetButtonInput("Crouch");
    return crouch && crouch->m_IsPressed;
}

}  // namespace velmar
