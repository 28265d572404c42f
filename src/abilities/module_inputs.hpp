#pragma once
// The inputs the wall and ledge modules read, asked of the character every time (never kept).
#include "abilities/ability_module.hpp"
#include "platform/math.hpp"

namespace velmar {

class DirectionInput;

// The "Move" direction; null (after the input's own error line) when the character has none.
DirectionInput* FindMoveInput(const AbilityModule& a_Module);
// "Move" is classified as pointing down.
bool IsMovePointingDown(const AbilityModule& a_Module);
// "Move" points along a_Direction by at least its direction threshold.
bool IsMovePointing(const AbilityModule& a_Module, Vec2 a_Direction);
// The clamped "Move" input, (0, 0) without one.
Vec2 GetMoveInput(const AbilityModule& a_Module);
// The optional "Crouch" button is held; false when the character has none.
bool IsCrouchHeld(const AbilityModule& a_Module);

}  // namespace velmar
