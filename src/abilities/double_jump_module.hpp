#pragma once
// Double jumping: extra jumps in the air, counted per air time and refilled on the ground (walls and edges
// may refill them too). An ordinary late jump after leaving the ground takes precedence. The jump is spent
// in the module's own step, so one that the selection starts but drops before its step costs nothing.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class DoubleJumpModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void ResetState() override;
    void FixedUpdateModule() override;
    void InactiveUpdateModule() override;
    bool IsApplicable() override;

    int GetDoubleJumpsLeft() const { return m_DoubleJumpsLeft; }

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // Jump with the controller's m_JumpVelocity instead of this module's.
    bool m_UseNormalJumpVelocity = false;
    float m_JumpVelocity = 26.0f;
    int m_AmountOfDoubleJumpsAllowed = 1;
    bool m_ResetDoubleJumpsAfterTouchingWall = true;
    bool m_ResetDoubleJumpsAfterTouchingEdge = true;

private:
    // Run-time state: extra jumps left in this air time.
    int m_DoubleJumpsLeft = 0;
};

}  // namespace velmar
