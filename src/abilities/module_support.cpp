#include "abilities/module_support.hpp"

#include "character/character_controller_base.hpp"
#include "input/input_element.hpp"
#include "platform/log.hpp"

namespace velmar {

bool IsHeld(const ButtonInput* a_Button) { return a_Button && a_Button->m_IsPressed; }

bool WasJustPressed(const ButtonInput* a_Button) { return a_Button && a_Button->m_WasJustPressed; }

bool IsCrouchWanted(const AbilityModule& a_Module) {
    if (a_Module.DoesInputExist("Crouch") && IsHeld(a_Module.GetButtonInput("Crouch"))) return true;
    const DirectionInput* move = a_Module.GetDirInput("Move");
    return move && move->m_Direction == InputDirection::Down;
}

void ReportMissingGroundedController(const GroundedControllerAbilityModule& a_Module,
                                     const CharacterControllerBase* a_Character) {
    // A missing character was already reported by InitModule itself.
    if (!a_Character || a_Module.GetGroundedController()) return;
    Log::Error("Module " + a_Module.m_ModuleName + " needs a GroundedCharacterController on its character");
}

void ReportInputNotSetUp(const AbilityModule& a_Module) {
    Log::Error("Input for module " + a_Module.m_ModuleName + " not set up");
}

}  // namespace velmar
