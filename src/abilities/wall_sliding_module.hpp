#pragma once
// Wall slide: in the air against a wall the character slides along it under a gravity and a friction of
// its own, its capsule turned along the wall; pushing away from the wall pushes it off. It starts only with
// the wall covering the whole body and lets go to land when there is floor just below the feet.
#include "abilities/grounded_controller_ability_module.hpp"
#include "abilities/wall_frame.hpp"

namespace velmar {

class WallSlidingModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    bool CanEnd() override;

    // The friction change for a velocity along the wall: never more than m_SlideFriction x dt, never past
    // standstill, and none upwards unless m_ApplyFrictionIfGoingUpwards.
    Vec2 GetFrictionAlongWall(Vec2 a_Velocity) const;
    // One step of sliding as a pure function of the wall, the velocity, the directed input and the step:
    // the velocity handed to the move. o_Snap tells whether the capsule closes the gap to the wall first
    // (it does unless the input pushes it away).
    Vec2 ComputeSlideVelocity(const WallFrame& a_Frame, Vec2 a_Velocity, Vec2 a_DirectedInput,
                              float a_DragConstant, float a_Dt, bool& o_Snap) const;
    const WallFrame& GetWallFrame() const { return m_Frame; }

    void Reflect(FieldVisitor& v) override;

    // Level data (the editor reset is all zero).
    // Largest along-wall deceleration of friction (units/s^2).
    float m_SlideFriction = 0.0f;
    // Gravity along the wall while sliding (units/s^2).
    float m_SlideGravity = 0.0f;
    bool m_ApplyFrictionIfGoingUpwards = false;
    // Reach beyond the radius of the ray that looks for floor below the feet (units).
    float m_EscapeCornerRaycastDistance = 0.0f;
    // Factor on the directed input that pushes the character off the wall (units/s^2).
    float m_EscapeVelocity = 0.0f;
    // Keep applying the controller's jump cut while sliding.
    bool m_HonorJumpCut = false;
    // true: full gravity on every wall; false: scaled by the wall's steepness.
    bool m_UseSameGravityForAllSlopes = false;

private:
    Vec2 FrictionAlongWall(Vec2 a_WallNormal, Vec2 a_Velocity, float a_Dt) const;

    WallFrame m_Frame;
};

// The escape push only works off walls that face upwards by less than this (the y of their normal).
inline constexpr float kMaxEscapeWallNormalY = 0.1f;

}  // namespace velmar
