#pragma once
// The base of the game's modules: the owning character as a grounded controller and its collider as a
// capsule collider, each null when the character is of another kind.
#include "abilities/ability_module.hpp"
#include "platform/handle.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class GroundedCharacterController;

class GroundedControllerAbilityModule : public AbilityModule {
public:
    // The base links the module and resets it first, so ResetState must not rely on these two fields.
    void InitModule(CharacterControllerBase* a_CharacterController) override;

    GroundedCharacterController* GetGroundedController() const;
    ControlledCapsuleCollider* GetCapsuleCollider() const;

protected:
    Ref<GroundedCharacterController> m_CharacterController;
    Ref<ControlledCapsuleCollider> m_ControlledCollider;
};

}  // namespace velmar
