#pragma once
// What the drop-down, swimming and climbing modules share: the one-way platform under the hero's feet,
// the hero's own physics collider that platforms let through, and the jump off a ladder or net.
#include "abilities/grounded_controller_ability_module.hpp"

namespace velmar {

class Collider;
class OneWayPlatform;

// The one-way platform on the ground's scene object or one of its children (first found); null off the
// ground or when the ground is an ordinary floor.
OneWayPlatform* FindOneWayPlatformUnderFeet(const AbilityModule& a_Module);

// The physics collider on the character controller's scene object: the body platforms let pass.
Collider* FindCharacterBodyCollider(const AbilityModule& a_Module);

// Only while grounded, allowed and holding down: the platform under the feet lets the hero through.
void TryDisablingPlatformsUnderFeet(const AbilityModule& a_Module, bool a_CanPassThroughOneWayPlatforms);

// The jump off a ladder or net.
struct ClimbJumpSettings {
    bool m_UseNormalVerticalJumpVelocity = false;
    float m_VerticalJumpVelocity = 0.0f;
    // At full horizontal input.
    float m_HorizontalJumpVelocity = 0.0f;
};

// Jumps off with a cached press unless the last jump is too recent; true if it jumped (and moved). Without
// a grounded controller there is nothing to jump with: false, reported once per holder of io_Reported.
bool TryClimbJump(GroundedControllerAbilityModule& a_Module, const ClimbJumpSettings& a_Jump,
                  bool& io_Reported);

}  // namespace velmar
