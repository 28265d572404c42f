#pragma once
// Crouching: the hero ducks (the capsule shrinks from the top, the feet stay) and creeps along the ground.
// It will not stand up into a ceiling: under a low ceiling it stays applicable and cannot end, so the hero
// creeps out and stands at the first step where the full capsule fits.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class CrouchingModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    bool CanEnd() override;
    SpriteState GetSpriteState() const override;

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // Capsule length while crouching (hemisphere centres apart, radius not included).
    float m_CrouchHeight = 0.4f;
    // Input acceleration in place of the walk force (units/s^2).
    float m_CrouchAcceleration = 40.0f;
    // Input apply limit (units/s).
    float m_MaxCrouchSpeed = 5.0f;
    float m_CrouchBrakeDeceleration = 100.0f;
    float m_CrouchFriction = 8.0f;
};

}  // namespace velmar
