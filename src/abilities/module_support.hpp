#pragma once
// Small pieces the movement modules share: reading buttons that may be missing, the crouch wish, and the
// check that a module sits on a character it can drive.
#include <string>

#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class ButtonInput;

// A missing button (no such element, or one of another type) reads as up.
bool IsHeld(const ButtonInput* a_Button);
bool WasJustPressed(const ButtonInput* a_Button);

// Crouch is wanted while the "Crouch" button is held, or else the "Move" direction points down. The button
// is optional: without it only the stick crouches.
bool IsCrouchWanted(const AbilityModule& a_Module);

// After InitModule: a module of the game needs a grounded controller; without one it never applies. Writes
// one error line naming the module when the character has another kind of controller.
void ReportMissingGroundedController(const GroundedControllerAbilityModule& a_Module,
                                     const CharacterControllerBase* a_Character);

// The error line a module writes when an input it needs is not in the character's input table.
void ReportInputNotSetUp(const AbilityModule& a_Module);

}  // namespace velmar
