#pragma once
// A character that floats freely in the plane: no gravity, no ground, no jump. The movement input
// accelerates it in both axes, quadratic drag limits its speed, and it brakes whenever the input does not
// push along its motion. The base runs it each step (and its ability modules, if any); only the default
// movement is its own.
#include "character/character_controller_base.hpp"

namespace velmar {

class HoverCharacterController : public CharacterControllerBase {
public:
    void DefaultUpdateMovement() override;
    // One step of the hover rule, from velocity and clamped input to the new velocity (dt in seconds).
    Vec2 HoverVelocity(Vec2 a_Velocity, Vec2 a_Input, float a_DeltaTime) const;

    void Reflect(FieldVisitor& v) override;

    // Acceleration per unit of input, units/s².
    float m_InputModifier = 40.0f;
    // Quadratic drag coefficient: the drag deceleration is 0.5 × this × speed². With full input the speed
    // settles where that equals m_InputModifier (here about 14.1 units/s); 0 gives no terminal speed.
    float m_DragConstant = 0.4f;
    // Braking deceleration while the input does not push along the motion, units/s².
    float m_StoppingPower = 30.0f;
};

}  // namespace velmar
