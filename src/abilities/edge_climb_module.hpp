#pragma once
// Edge climb: at a ledge in reach of the head, with the player pushing at the wall or up, the character
// plays a scripted climb (hang, pull up, stand up, step onto the top) along a path of capsule poses, carried
// along when the ledge moves or turns. A climb whose end pose has no room never starts.
#include "abilities/grounded_animated_ability_module.hpp"

namespace velmar {

class EdgeClimbModule : public GroundedAnimatedAbilityModule {
public:
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    bool IsApplicable() override;
    void GeneratePath() override;
    SpriteState GetSpriteState() const override;

    void Reflect(FieldVisitor& v) override;

    // Level data.
    // Duration of the pull-up (s).
    float m_MoveUpTime = 0.0f;
    // Duration of the step onto the top (s).
    float m_MoveSideTime = 0.0f;
    // Clearance of the capsule's bottom above the ledge at the end of the pull-up (units).
    float m_MoveUpMargin = 0.0f;
    // Length of the step onto the top (units).
    float m_MoveSideDistance = 0.0f;
};

// A ledge whose top runs (nearly) along the hanging capsule's axis has no defined pull-up: not climbable.
inline constexpr float kMinClimbTopAlongAxis = 0.01f;
// The hang pose of the climb keeps this far off the face.
inline constexpr float kClimbHangStandOff = 0.03f;

}  // namespace velmar
