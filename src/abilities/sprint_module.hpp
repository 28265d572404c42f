#pragma once
// Sprinting: while the sprint button is held on the ground, the walk constants give way to faster ones.
// The rest of the step is the grounded controller's default movement; a jump keeps the sprint speed.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class SprintModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override;

    void Reflect(FieldVisitor& v) override;

    // Level data (units/s^2 and units/s).
    float m_SprintAcceleration = 110.0f;
    // Input apply limit while sprinting.
    float m_MaxSprintSpeed = 26.0f;
    float m_SprintBrakeDeceleration = 100.0f;
    float m_SprintFriction = 8.0f;
};

// Below this speed a sprinting hero shows as starting off (or idle), not braking.
inline constexpr float kSprintStateSpeed = 5.0f;

}  // namespace velmar
