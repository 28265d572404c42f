#pragma once
// Edge jump: the quick way up from a ledge in reach of the head. On a cached jump press, unless the player
// points away from the wall or down, the capsule is lifted just above the edge and launched along the
// ledge's up direction. It lasts one step.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class EdgeJumpModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override { return "LedgeHang"; }

    Vec3 GetProposedNewPosition() const { return m_ProposedNewPosition; }

    void Reflect(FieldVisitor& v) override;

    // Level data: launch speed along the ledge's up direction (units/s).
    float m_JumpVelocity = 0.0f;

private:
    // Run-time state: the capsule position found free just above the edge.
    Vec3 m_ProposedNewPosition;
    Vec3 m_JumpDirection;
};

// The lift above the edge: this much beyond the radius along the ledge's top normal, and this far out
// from the face.
inline constexpr float kEdgeJumpLiftClearance = 0.1f;
inline constexpr float kEdgeJumpLiftOut = 0.015f;

}  // namespace velmar
