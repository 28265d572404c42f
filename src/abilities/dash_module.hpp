#pragma once
// Dashing: a one-step burst of speed in the aimed direction, once per ground contact (walls and edges may
// allow the next one too) and no sooner than the cooldown. The burst is spent in the dash's own step, so a
// dash that the selection starts but drops before its step costs nothing.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class DashModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void InactiveUpdateModule() override;
    bool IsApplicable() override;

    // Whether a dash could start now, the dash button aside (the dash arrow shows it).
    bool CanStartDash() const;
    double GetLastDashTime() const { return m_LastDashTime; }
    bool HasDashedAndNotTouchedGroundYet() const { return m_HasDashedAndNotTouchedGroundYet; }

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // Dash speed (units/s).
    float m_DashStrength = 30.0f;
    // Least time between dashes (s).
    float m_DashCooldown = 0.6f;
    bool m_ResetDashsAfterTouchingWall = true;
    bool m_ResetDashsAfterTouchingEdge = true;
    // The dash replaces the velocity instead of adding to it.
    bool m_OverridePreviousSpeed = true;

private:
    bool CooldownRuns() const;
    // The "Aim" direction, or null (one error line) when the table lacks it or it is not a direction.
    class DirectionInput* FindAim() const;

    // Run-time state.
    double m_LastDashTime = 0.0;
    bool m_HasDashedAndNotTouchedGroundYet = false;
    // Started, not yet dashed: stays applicable on the aim alone, since the button's press was one step.
    bool m_DashPending = false;
};

}  // namespace velmar
