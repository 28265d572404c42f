#pragma once
// Climbing a Ladder up and down with the vertical input. The ladder is found by a sphere around the hero's
// middle; the climb starts on up (or down, from a one-way platform the hero may pass) when the path to the
// ladder line is free, snaps the capsule onto the line and moves it at a constant speed. The hero is held
// within the ladder's ends unless an exit is allowed, steps off sideways, jumps off or lets go with the
// "ClimbRelease" button; a ladder on a moving object carries the climber.
#include "abilities/climb_support.hpp"
#include "abilities/grounded_controller_ability_module.hpp"
#include "platform/layers.hpp"

namespace velmar {

class Ladder;

class LadderClimbModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override;

    // The first ladder among the colliders within reach (triggers included), or null.
    Ladder* FindLadder() const;
    // A one-way platform under the feet lets the hero through while he climbs down.
    void TryDisablingPlatforms();
    // Jumps off with a cached press; true if it jumped.
    bool TryLadderJump();
    double GetLastLadderClimbTime() const { return m_LastLadderClimbTime; }

    void Reflect(FieldVisitor& v) override;

    // Level data (the defaults find nothing and climb nowhere).
    // Radius of the search sphere around the hero's middle (units).
    float m_LadderReachRadius = 0.0f;
    // Climbing speed at full input (units/s).
    float m_Speed = 0.0f;
    LayerMask m_LadderMask = 0;
    // Seconds after a climb ends before another may start.
    float m_LadderClimbCoolDown = 0.0f;
    bool m_CanPassThroughOneWayPlatforms = false;
    bool m_CanExitTopOfLadder = false;
    bool m_CanExitSidesOfLadder = false;
    bool m_CanExitBottomOfLadder = false;
    bool m_CanReleaseLadderWithButton = false;
    bool m_CanJumpFromLadder = false;
    // Jump off: upward speed, and sideways speed at full horizontal input (units/s).
    float m_VerticalJumpVelocity = 0.0f;
    float m_HorizontalJumpVelocity = 0.0f;
    // Jump off with the controller's jump speed instead of m_VerticalJumpVelocity.
    bool m_UseNormalVerticalJumpVelocity = false;

private:
    // Leaves the ladder from inside the step (a jump or a release).
    void LetGo();

    // Fixed-step clock time at which the last climb ended.
    double m_LastLadderClimbTime = 0.0;
    bool m_JumpReported = false;
    bool m_ReleaseTypeReported = false;
};

}  // namespace velmar
