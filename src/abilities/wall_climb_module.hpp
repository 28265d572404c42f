#pragma once
// Wall climb: the character clings to any wall it touches in the air and climbs up or down it at a constant
// speed with the vertical input, its capsule turned along the wall.
#include "abilities/grounded_controller_ability_module.hpp"
#include "abilities/wall_frame.hpp"

namespace velmar {

class WallClimbModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    bool CanEnd() override;
    SpriteState GetSpriteState() const override;

    // The climbing velocity as a pure function of the wall and the "Move" input: only an input classified
    // up or down moves.
    Vec2 ComputeClimbVelocity(const WallFrame& a_Frame, Vec2 a_ClampedInput, bool a_UpOrDown) const;
    const WallFrame& GetWallFrame() const { return m_Frame; }

    void Reflect(FieldVisitor& v) override;

    // Level data: climbing speed at full vertical input (units/s).
    float m_Speed = 0.0f;

private:
    WallFrame m_Frame;
};

// Below this vertical input the climber shows the still pose.
inline constexpr float kClimbShowMovingInput = 0.05f;

}  // namespace velmar
