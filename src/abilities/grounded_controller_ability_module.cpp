/*
 * Gives derived modules typed access to a grounded controller and a capsule collider, cast once in
 * InitModule and then read from stored references.
 */
#include "abilities/grounded_controller_ability_module.hpp"

#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"

namespace velmar {

void GroundedControllerAbilityModule::InitModule(CharacterControllerBase* a_CharacterController) {
    AbilityModule::InitModule(a_CharacterController);
    // A null argument clears both typed references, while the base class returns early and keeps
    // its earlier links.
    m_CharacterController = dynamic_cast<GroundedCharacterController*>(a_CharacterController);
    m_ControlledCollider =
        a_CharacterController ? dynamic_cast<ControlledCapsuleCollider*>(a_CharacterController->GetCollider())
                              : nullptr;
}

GroundedCharacterController* GroundedControllerAbilityModule::GetGroundedController() const {
    return m_CharacterController.Get();
}

ControlledCapsuleCollider* GroundedControllerAbilityModule::GetCapsuleCollider() const {
    return m_ControlledCollider.Get();
}

}  // namespace velmar
