#pragma once
// The hero of the wall and ledge module tests: a test course, the real grounded controller, a player input
// with "Move", "Jump" and "Crouch" (driven through overrides, as on-screen controls do), a moving-collider
// solver and a module manager holding the modules a test adds, with the hero's values unless it changes
// them.
#include <functional>

#include "abilities/hero_rig.hpp"

namespace velmar::test {

class WallRig : public HeroRig {
public:
    explicit WallRig(const std::function<void(TestCourse&)>& a_Build);

    // Module names for Add: "WallStick", "WallSlide", "WallJump", "WallRun", "WallClimb", "LedgeHang",
    // "EdgeClimb", "EdgeJump", "Jetpack".

    // Makes the hero with the bottom of its capsule at a_Feet.
    void Start(Vec3 a_Feet);

    // Presses jump for one step, then lets go (a tap); a_HoldSteps > 1 holds it that long.
    void Jump(int a_HoldSteps = 1);
    Vec3 Up() { return collider->GetCapsuleTransform().GetUpDirection(); }
};

}  // namespace velmar::test
