#pragma once
// Drop-down: standing on a one-way platform, holding crouch (or the stick down) and pressing jump lets the
// hero's collider through the platform and pushes him down. It lasts one step. The platform is switched off
// in that step, right before the push: switched off in the start, a start made by the after-move selection
// would leave the hero ungrounded at the next step, the module would end without dropping and the still
// cached press could fire a double jump up through the platform.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class DropDownModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;

    void Reflect(FieldVisitor& v) override;

    // Level data: the downward speed added when dropping (units/s).
    float m_JumpDownVelocity = 0.0f;

private:
    bool m_CrouchTypeReported = false;
};

}  // namespace velmar
