#pragma once
// The jetpack: while the jump button is held in the air, thrust lifts the hero (up to a ceiling speed,
// and a descent is slowed to a floor speed at once), burning fuel that refills while the jetpack is off,
// on the ground, on walls or on edges as configured.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class JetpackModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void ResetState() override;
    void FixedUpdateModule() override;
    void InactiveUpdateModule() override;
    bool IsApplicable() override;

    // The fuel as a fraction of the tank, for the fuel bar: 1 with unlimited fuel, 0 with no tank.
    float GetFuelAs01Factor() const;
    float GetFuel() const { return m_Fuel; }

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // Upward acceleration (units/s^2); it must beat the controller's gravity to climb.
    float m_JetpackForce = 80.0f;
    // The thrust never pushes the vertical speed above this (units/s).
    float m_MaxUpwardsVelocity = 12.0f;
    // While flying the vertical speed is lifted to at least this at the start of each step (negative: a
    // slowed descent).
    float m_MinUpwardsVelocity = -4.0f;
    bool m_UnlimitedFuel = false;
    // Seconds of flight at a consumption rate of 1.
    float m_MaxFuel = 1.5f;
    // Fuel used per second of flight and regained per second while refuelling.
    float m_FuelConsumptionRate = 1.0f;
    float m_FuelRegenerationRate = 1.5f;
    bool m_AlwaysRefuel = false;
    bool m_RefuelWhileTouchingGround = true;
    bool m_RefuelWhileTouchingWall = true;
    bool m_RefuelWhileTouchingEdge = true;
    bool m_AllowStartWhileMovingUpwards = false;

private:
    // Run-time state: 0 to m_MaxFuel.
    float m_Fuel = 0.0f;
};

}  // namespace velmar
