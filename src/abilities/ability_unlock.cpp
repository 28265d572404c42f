/*
 * Hands lists of named locks to a character's AbilityModuleManager, either from a trigger or at
 * level start. Both ways end in ApplyAbilityUnlockList, which looks names up among the module
 * copies, so the manager's InitAllModules must have run or no entry finds its module.
 */
#include "abilities/ability_unlock.hpp"

#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void AbilityUnlockTrigger::OnTriggerEnter(Collider& other) {
    // The hero's physics-world capsule may sit on a child of the character object.
    auto* manager = other.GetSceneObject().GetComponentInParent<AbilityModuleManager>();
    // Objects without a manager on themselves or a parent are ignored and do not use up the
    // trigger.
    if (!manager) return;
    manager->ApplyAbilityUnlockList(m_List);
    // Left active, the trigger applies its list on every entry, resetting unlocked modules that
    // are not running.
    if (m_DisableAfterTriggering) GetSceneObject().SetActive(false);
}

void AbilityUnlockTrigger::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_List", m_List);
    v.Field("m_DisableAfterTriggering", m_DisableAfterTriggering);
}

void LevelStartAbilityLock::OnFirstStep() { Apply(); }

void LevelStartAbilityLock::Apply() {
    CharacterControllerBase* character = m_Character.Get();
    if (!character) {
        Log::Error("LevelStartAbilityLock on \"" + GetSceneObject().GetName() + "\": m_Character is not set");
        return;
    }
    // A missing driver and one of another type both give null here.
    auto* manager = dynamic_cast<AbilityModuleManager*>(character->GetAbilityModuleManager());
    if (!manager) {
        Log::Error("LevelStartAbilityLock on \"" + GetSceneObject().GetName() + "\": character \"" +
                   character->GetSceneObject().GetName() + "\" has no AbilityModuleManager");
        return;
    }
    manager->ApplyAbilityUnlockList(m_List);
}

void LevelStartAbilityLock::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_List", m_List);
    v.Field("m_Character", m_Character);
}

VELMAR_REGISTER_COMPONENT(AbilityUnlockTrigger);
VELMAR_REGISTER_COMPONENT(LevelStartAbilityLock);

}  // namespace velmar
