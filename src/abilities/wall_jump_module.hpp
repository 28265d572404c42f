#pragma once
// Wall jump: a one-step jump off a wall the character touches in the air, on a cached jump press. The jump
// points between straight up and straight out along the wall's normal, and can keep shares of the speed
// the character had along the wall.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class WallJumpModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override { return "JumpSide"; }

    // The jump's velocity as a pure function of the side normal and the velocity before the jump.
    Vec2 ComputeJumpVelocity(Vec2 a_SideNormal, Vec2 a_Velocity) const;
    Vec2 GetSideNormal() const { return m_SideNormal; }

    void Reflect(FieldVisitor& v) override;

    // Level data (the editor reset is all zero).
    // Speed of the jump impulse (units/s).
    float m_JumpVelocity = 0.0f;
    // 0: along the up direction; 1: along the wall normal (clamped to [0, 1]).
    float m_JumpAlignedToWallFactor = 0.0f;
    // The up direction is the wall's along-wall up direction instead of world up.
    bool m_UseWallUpDirection = false;
    // A downward inherited vertical speed is dropped.
    bool m_ResetVerticalSpeedIfFalling = false;
    // Shares of the along-wall vertical and horizontal speed kept in the jump.
    float m_VerticalVelocityInheritanceFactor = 0.0f;
    float m_HorizontalVelocityInheritanceFactor = 0.0f;

private:
    // Run-time state: the side normal captured when the jump became applicable.
    Vec2 m_SideNormal;
};

}  // namespace velmar
