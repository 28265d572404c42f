/*
 * Gives movement modules null-tolerant input reads, a shared jump step and common error lines. The
 * "Move" helpers all go through FindMoveInput, and the crouch wish is built from them and the
 * button test. Nothing is stored here; the one memory needed, whether a wrong input type was
 * reported, belongs to the caller.
 */
#include "abilities/module_support.hpp"

#include "character/character_controller_base.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"

namespace velmar {

bool IsHeld(const ButtonInput* a_Button) { return a_Button && a_Button->m_IsPressed; }

bool WasJustPressed(const ButtonInput* a_Button) { return a_Button && a_Button->m_WasJustPressed; }

// The type is checked in the input table itself before GetButtonInput is called, because that call
// writes an error line for a wrong type and this function may run every step.
const ButtonInput* FindOptionalButton(const AbilityModule& a_Module, std::string_view a_Name,
                                      bool& io_Reported) {
    if (!a_Module.DoesInputExist(a_Name)) return nullptr;
    const CharacterControllerBase* character = a_Module.GetCharacterController();
    const PlayerInput* input = character ? character->GetPlayerInput() : nullptr;
    if (!input) return nullptr;
    for (const InputElement& e : input->m_Inputs) {
        if (e.m_Name != a_Name) continue;
        // A proper button leaves the loop for the ordinary lookup at the end.
        if (e.m_InputType == InputType::Button) break;
        // Asked once, so the input table writes its line about the wrong type once, not every step.
        if (!io_Reported) a_Module.GetButtonInput(a_Name);
        // Set by the caller's own flag, so two modules with the same faulty input each report it
        // once.
        io_Reported = true;
        return nullptr;
    }
    return a_Module.GetButtonInput(a_Name);
}

DirectionInput* FindMoveInput(const AbilityModule& a_Module) { return a_Module.GetDirInput("Move"); }

Vec2 GetMoveInput(const AbilityModule& a_Module) {
    const DirectionInput* move = FindMoveInput(a_Module);
    return move ? move->m_ClampedInput : Vec2::Zero();
}

InputDirection GetMoveDirection(const AbilityModule& a_Module) {
    const DirectionInput* move = FindMoveInput(a_Module);
    return move ? move->m_Direction : InputDirection::Neutral;
}

bool IsMovePointingDown(const AbilityModule& a_Module) {
    return GetMoveDirection(a_Module) == InputDirection::Down;
}

bool IsMovePointing(const AbilityModule& a_Module, Vec2 a_Direction) {
    const DirectionInput* move = FindMoveInput(a_Module);
    return move && move->IsInThisDirection(a_Direction);
}

// The existence test comes first because the button is optional. A held button settles the answer
// without reading "Move".
bool IsCrouchWanted(const AbilityModule& a_Module) {
    if (a_Module.DoesInputExist("Crouch") && IsHeld(a_Module.GetButtonInput("Crouch"))) return true;
    return IsMovePointingDown(a_Module);
}

bool TryDefaultJumpAndMove(GroundedCharacterController& a_Controller, ControlledCollider& a_Collider) {
    if (!a_Controller.TryDefaultJump()) return false;
    // Moves by the velocity the collider holds after the jump, so the jump takes effect in this
    // step and the caller must not move again.
    a_Collider.UpdateWithVelocity(a_Collider.m_Velocity);
    return true;
}

// Call it after the base InitModule, as it reads the grounded controller found through the module.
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
