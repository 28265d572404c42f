#pragma once
// Owns one copy of each configured ability module per character, picks the module to run every step by
// priority, starts and ends modules, gives the others their inactive updates and re-selects after the move.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "abilities/ability_module.hpp"
#include "abilities/ability_unlock.hpp"
#include "character/ability_driver.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class CharacterControllerBase;
class SceneObject;

// One configured module: the template whose scene object is copied for each character.
struct AbilitySlot {
    Ref<AbilityModule> m_AbilityModuleTemplate;
    bool m_IsFoldingOut = false;  // editor display state only

    void Reflect(FieldVisitor& v) {
        v.Field("m_AbilityModuleTemplate", m_AbilityModuleTemplate);
        v.Field("m_IsFoldingOut", m_IsFoldingOut);
    }
};

class AbilityModuleManager : public AbilityDriver {
public:
    // Once, from the character's creation: spawns the module copies under a "Modules" child object.
    void InitAllModules(CharacterControllerBase& a_CharacterController) override;
    // Each step before the movement: end, keep or start a module.
    void UpdateBestApplicableModule() override;
    void UpdateInactiveModules() override;
    bool IsAbilityModuleRunning() const override { return !m_CurrentlyUsedModule.IsMissing(); }
    void FixedUpdateCurrentModule() override;
    // Each step after the movement, so the module chosen for the next step is already running (and holds
    // its carrying point) when that step begins.
    void PostFixedUpdateModuleSelection() override;
    // Respawn: the running module ends and none starts.
    void ForceExitModules() override;
    AbilityModule* GetCurrentModule() const { return m_CurrentlyUsedModule.Get(); }
    // First module whose name matches exactly; null if none or before InitAllModules.
    AbilityModule* GetModuleWithName(std::string_view a_Name) const;
    void ApplyAbilityUnlockList(const AbilityUnlockList& a_List);
    const std::vector<Ref<AbilityModule>>& GetModules() const { return m_AbilityModules; }
    SceneObject* GetModuleParent() const;

    SpriteState GetCurrentSpriteState() const override;
    Vec2 GetCurrentVisualUp() const override;
    // The running module's name for reports, "" when the default movement runs.
    std::string GetCurrentModuleName() const override;
    SpriteState GetSpriteStateOfThisStepsMove() const override;
    std::string GetNameOfThisStepsMove() const override;

    void Reflect(FieldVisitor& v) override;

    // Level data: the configured modules in tie-break order.
    std::vector<AbilitySlot> m_AbilitySlots;

private:
    void SetNewModule(AbilityModule* a_Module);
    AbilityModule* GetBestApplicableModule();
    // Registers the ground under the character again after the points were cleared for a new module.
    void RegisterGroundPointIfGrounded();

    Ref<SceneObject> m_ModuleParent;
    std::vector<Ref<AbilityModule>> m_AbilityModules;
    Ref<AbilityModule> m_CurrentlyUsedModule;
    Ref<CharacterControllerBase> m_CharacterController;
    bool m_Initialised = false;
    // The module that moved the character last, for the sprite: its state and the step it moved in.
    SpriteState m_LastMoveSpriteState;
    std::string m_LastMoveName;
    uint64_t m_LastMoveStep = 0;
};

}  // namespace velmar
