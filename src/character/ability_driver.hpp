#pragma once
// What a character's frame asks of its ability module manager. The manager lives with the abilities, which
// call the character a lot; the character only knows this interface.
#include <string>

#include "character/sprite_state.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class CharacterControllerBase;

class AbilityDriver : public Component {
public:
    virtual void InitAllModules(CharacterControllerBase& a_CharacterController) = 0;
    // End, keep or start a module for this step.
    virtual void UpdateBestApplicableModule() = 0;
    virtual void UpdateInactiveModules() = 0;
    virtual bool IsAbilityModuleRunning() const = 0;
    virtual void FixedUpdateCurrentModule() = 0;
    // Re-select after the move, so the module of the next step is already active.
    virtual void PostFixedUpdateModuleSelection() = 0;
    virtual void ForceExitModules() = 0;
    // Asked only while a module runs.
    virtual SpriteState GetCurrentSpriteState() const = 0;
    virtual Vec2 GetCurrentVisualUp() const = 0;
    // The running module's name; "" when none runs.
    virtual std::string GetCurrentModuleName() const = 0;
    // The sprite state of the module that moved the character in the current step, "" when none did. A
    // move that lasts one step has ended again by the time frames ask for the current state.
    virtual SpriteState GetSpriteStateOfThisStepsMove() const { return {}; }
    // The name of the module that moved the character in the current step, "" when none did (tools and tests
    // count which moves a run used, one-step moves included).
    virtual std::string GetNameOfThisStepsMove() const { return {}; }
};

}  // namespace velmar
