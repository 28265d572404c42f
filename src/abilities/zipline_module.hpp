#pragma once
// Riding a zipline: the hero catches a rope it reaches in the air (hanging with its head at the rope, or
// standing with its feet on a skate line), accelerates along it downhill or uphill up to a top speed, is
// held exactly on the rope every step, lets go near the end it travels towards, and can drop off (down or
// the release button) or jump off keeping its horizontal speed. The capsule is not turned; the rope's up
// direction is reported as the visual up.
#include "abilities/grounded_controller_ability_module.hpp"
#include "platform/handle.hpp"
#include "platform/layers.hpp"
#include "platform/math.hpp"

namespace velmar {

class Zipline;

class ZiplineModule : public GroundedControllerAbilityModule {
public:
    // Without a grounded controller the module still rides but never jumps off: one error line here.
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override;
    Vec2 GetCurrentVisualUp() const override;

    // The complete rope nearest to the attach points within reach (a skate line wins a tie), or null.
    Zipline* FindZipline();
    // Jumps off if a cached jump allows it; true if it jumped.
    bool TryZiplineJump();
    // The capsule's down centre on a skate line, else its up centre (for its current length).
    Vec3 GetAttachPoint() const;
    void SetAttachPoint(Vec3 a_Point);
    Zipline* GetCurrentZipline() const;
    bool IsSkating() const { return m_IsSkating; }
    double GetLastZiplineClimbTime() const { return m_LastZiplineClimbTime; }

    void Reflect(FieldVisitor& v) override;

    // Level data (units, units/s, units/s^2, seconds).
    // Greatest distance from the attach point to a rope that can be caught or held.
    float m_ZiplineReachRadius = 0.0f;
    // Speed along the rope above which the rider slows down.
    float m_MaxSpeed = 0.0f;
    // Acceleration along the travel direction when it does not point upwards ...
    float m_DownhillAcceleration = 0.0f;
    // ... and when it does.
    float m_UphillAcceleration = 0.0f;
    // Deceleration while at or above m_MaxSpeed.
    float m_Deceleration = 0.0f;
    // Layers searched for ropes; empty finds none.
    LayerMask m_ZiplineMask = 0;
    // After a ride ends, no new one starts for this long.
    float m_ZiplineClimbCoolDown = 0.0f;
    // The "ClimbRelease" button or a down input drops the rider.
    bool m_CanReleaseZiplineWithInput = false;
    // A cached jump jumps off.
    bool m_CanJumpFromZipline = false;

private:
    double Now() const;
    // The rope ridden, or null when it is gone or has lost an anchor or its carrying object.
    Zipline* GetUsableZipline() const;
    // Takes a rope found now as the one ridden and puts the attach point on it.
    void Attach(Zipline& a_Rope);
    // The optional "ClimbRelease" button is held or "Move" points down.
    bool IsReleaseWanted();

    // Run-time state.
    double m_LastZiplineClimbTime = 0.0;
    // The rope ridden (or the candidate) is a skate line.
    bool m_IsSkating = false;
    Ref<Zipline> m_CurrentZipline;
    bool m_ReportedReleaseInput = false;
};

// A zipline jump waits this long beyond the late-jump window after the last jump (one step at 50 Hz).
inline constexpr double kZiplineJumpSlack = 0.02;

}  // namespace velmar
