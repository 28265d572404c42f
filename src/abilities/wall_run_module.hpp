#pragma once
// Wall run: a character moving up along a wall it touches in the air gets a kick up the wall and runs on
// under a gravity of its own, its capsule turned along the wall, while it keeps moving up. A run may be
// granted once per wall contact; jumping or losing the wall allows the next.
#include "abilities/grounded_controller_ability_module.hpp"
#include "abilities/wall_frame.hpp"

namespace velmar {

class WallRunModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    bool CanEnd() override;

    // One step of running as a pure function of the wall, the velocity and the step.
    Vec2 ComputeRunVelocity(const WallFrame& a_Frame, Vec2 a_Velocity, float a_DragConstant, float a_Dt) const;
    bool IsAlreadyTouchingWall() const { return m_IsAlreadyTouchingWall; }
    const WallFrame& GetWallFrame() const { return m_Frame; }

    void Reflect(FieldVisitor& v) override;

    // Level data (the editor reset is all zero).
    // Gravity along the wall while running (units/s^2).
    float m_WallRunGravity = 0.0f;
    // Speed added along the wall's up direction when the run starts (units/s).
    float m_WallRunForce = 0.0f;
    // Enables the minimum-speed test, asked every step.
    bool m_DisableWhenBelowVelocity = false;
    // The speed along the wall's up direction that must be exceeded (units/s).
    float m_MinimumUpVelocityOnStart = 0.0f;
    bool m_AllowOnlyWhenJustTouchingWall = false;
    // Discard the current velocity before the kick.
    bool m_ResetVelocityOnStart = false;
    // Apply the controller's air drag while running.
    bool m_ApplyDrag = false;

private:
    WallFrame m_Frame;
    // A run has been granted for the current wall contact.
    bool m_IsAlreadyTouchingWall = false;
};

}  // namespace velmar
