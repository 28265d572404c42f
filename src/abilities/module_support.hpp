#pragma once
// What every movement module shares: reading inputs that may be missing (a missing button reads as up, a
// missing "Move" as neutral), the crouch wish, optional buttons whose wrong type is reported once, the
// controller's own jump out of a module's step, and the error lines a module writes when its character
// cannot drive it. Inputs are asked of the character every time, never kept.
#include <string_view>

#include "abilities/grounded_controller_ability_module.hpp"
#include "input/input_element.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCollider;

// A missing button (no such element, or one of another type) reads as up.
bool IsHeld(const ButtonInput* a_Button);
bool WasJustPressed(const ButtonInput* a_Button);

// An optional button. A character without it, or with an element of that name that is not a button, reads
// as not pressed; the wrong type is reported once per holder of io_Reported.
const ButtonInput* FindOptionalButton(const AbilityModule& a_Module, std::string_view a_Name,
                                      bool& io_Reported);

// The "Move" direction; null (after the input's own error line) when the character has none.
DirectionInput* FindMoveInput(const AbilityModule& a_Module);
// The clamped "Move" input, (0, 0) without one.
Vec2 GetMoveInput(const AbilityModule& a_Module);
// The "Move" direction's classification; Neutral without a "Move" input.
InputDirection GetMoveDirection(const AbilityModule& a_Module);
// "Move" is classified as pointing down.
bool IsMovePointingDown(const AbilityModule& a_Module);
// "Move" points along a_Direction by at least its direction threshold.
bool IsMovePointing(const AbilityModule& a_Module, Vec2 a_Direction);

// Crouch is wanted while the "Crouch" button is held, or else the "Move" direction points down. The button
// is optional: without it only the stick crouches.
bool IsCrouchWanted(const AbilityModule& a_Module);

// The controller's own jump with a cached press, where it allows one; the character moves by it at once.
// True if it jumped: the module's step ends there.
bool TryDefaultJumpAndMove(GroundedCharacterController& a_Controller, ControlledCollider& a_Collider);

// After InitModule: a module of the game needs a grounded controller; without one it never applies. Writes
// one error line naming the module when the character has another kind of controller.
void ReportMissingGroundedController(const GroundedControllerAbilityModule& a_Module,
                                     const CharacterControllerBase* a_Character);

// The error line a module writes when an input it needs is not in the character's input table.
void ReportInputNotSetUp(const AbilityModule& a_Module);

}  // namespace velmar
