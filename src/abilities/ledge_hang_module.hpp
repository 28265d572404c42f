#pragma once
// Ledge hang: the character catches a ledge it reaches in the air and hangs from it motionless, its head at
// the ledge and its body pressed against the face below. Down or crouch lets go; climbing over or jumping
// away are other modules' moves, chosen over the hang by priority.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class LedgeHangModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override;

    double GetLastLedgeHangTime() const { return m_LastLedgeHangTime; }

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // No hang is taken or kept while moving up.
    bool m_DisableWhenGoingUpwards = false;
    // Seconds after a hang ends during which no new hang may start.
    float m_LedgeHangCoolDown = 0.0f;

private:
    // Puts the capsule's head at the proposed head point and turns it about its top along the face.
    void PlaceAtEdge();

    // Run-time state: clock time at which the last hang ended.
    double m_LastLedgeHangTime = 0.0;
};

}  // namespace velmar
