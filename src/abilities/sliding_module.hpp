#pragma once
// Sliding: a running hero drops into a slide that carries the momentum under low obstacles. The capsule
// shrinks from the top like a crouch; the slide only coasts (slide gravity straight down and friction) and
// ends when it is too slow, crouch is no longer wanted or the hero leaves the ground, but never into a
// ceiling: under one it hands over to a crouch that can take it, else it goes on until there is room.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class SlidingModule : public GroundedControllerAbilityModule {
public:
    void InitModule(CharacterControllerBase* a_CharacterController) override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    bool CanEnd() override;

    void Reflect(FieldVisitor& v) override;

    // Level data.
    float m_SlideHeight = 0.4f;
    // Friction deceleration while sliding (units/s^2).
    float m_SlideFriction = 10.0f;
    // Gravity while sliding, straight down (units/s^2).
    float m_SlideGravity = 50.0f;
    // A slide starts at this speed or more ...
    float m_SpeedNeededToStart = 10.0f;
    // ... and goes on down to this speed (units/s).
    float m_LowestPossibleSlideSpeed = 4.0f;

private:
    // The slide's own wish to run now, whatever the ceiling says.
    bool WantsToSlide();
};

}  // namespace velmar
