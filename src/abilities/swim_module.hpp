#pragma once
// Swimming, while the hero's middle is within m_SwimRadius of a water volume: free movement in both axes
// with the water's own gravity, input acceleration and limit, friction always and braking when not pushing
// along the motion; the normal jump (with its cache and late-jump window) still works. Leaving the water
// while pushing onward keeps at least m_MinExitVel, so a swimmer pushing up climbs out over a low bank.
//
// With constant friction and braking and no drag the water has no settling sink speed: when gravity is
// weaker than friction plus braking the still hero hovers, when it is stronger he sinks ever faster. Only
// the controller's drag gives a terminal speed (where gravity meets friction, braking and drag).
#include "abilities/grounded_controller_ability_module.hpp"
#include "platform/layers.hpp"

namespace velmar {

class SwimModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override;

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // The layers of water volumes.
    LayerMask m_WaterLayer = 0;
    // Radius of the water test sphere around the hero's middle (units).
    float m_SwimRadius = 0.0f;
    // Straight down, in water (units/s^2).
    float m_Gravity = 0.0f;
    // Input acceleration (units/s^2) and the speed along the input up to which it applies (units/s).
    float m_Acceleration = 0.0f;
    float m_MaxSpeed = 0.0f;
    // Extra braking while not pushing along the motion, and braking always applied (units/s^2).
    float m_Deceleration = 0.0f;
    float m_Friction = 0.0f;
    // Least speed when leaving the water while pushing along the motion (units/s).
    float m_MinExitVel = 0.0f;
};

}  // namespace velmar
