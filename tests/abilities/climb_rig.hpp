#pragma once
// The hero of the climbing, swimming and drop-down tests, and the level pieces they need: a test course,
// the real grounded controller, a player input with "Move", "Jump", "Crouch" and "ClimbRelease" (driven
// through overrides, as on-screen controls do), a moving-collider solver and a module manager holding the
// modules a test adds, with the hero's values unless it changes them. Planks, ladders, nets and water are
// built as the level tool builds them.
#include <functional>
#include <string>
#include <vector>

#include "abilities/hero_rig.hpp"
#include "level/ladder.hpp"
#include "level/net.hpp"
#include "level/one_way_platform.hpp"
#include "support/test_course.hpp"

namespace velmar::test {

// The layers the hero's climbing and swimming modules search.
inline constexpr int kClimbableLayer = 8;
inline constexpr int kWaterLayer = 4;
// A plank is this thick, and its pass volume reaches this far below it.
inline constexpr float kPlankThickness = 0.25f;
inline constexpr float kPlankPassDepth = 2.5f;
// The pass volume stops this far under the plank's top.
inline constexpr float kPlankPassTopGap = 0.05f;

// A plank: the solid box and the OneWayPlatform on its child pass volume.
struct Plank {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    OneWayPlatform* platform = nullptr;
};

// Builds a one-way plank with its top at a_TopY from a_XMin to a_XMax (the level tool's layout); with
// a_Kinematic it is a moving platform's body.
Plank AddPlank(TestCourse& a_Course, float a_XMin, float a_XMax, float a_TopY, bool a_Kinematic = false);
// A ladder whose line runs from a_BottomY to a_TopY at x = a_X, with its trigger on the climbable layer.
Ladder& AddLadder(TestCourse& a_Course, float a_X, float a_BottomY, float a_TopY);
// A net over the rectangle, with its trigger on the climbable layer.
Net& AddNet(TestCourse& a_Course, float a_XMin, float a_XMax, float a_YMin, float a_YMax);
// A water volume on the water layer.
SceneObject& AddWater(TestCourse& a_Course, float a_XMin, float a_XMax, float a_YMin, float a_YMax);

class ClimbRig : public HeroRig {
public:
    explicit ClimbRig(const std::function<void(TestCourse&)>& a_Build);

    // Module names for Add: "LadderClimb", "NetClimb", "Swim", "DropDown".

    // Makes the hero with the bottom of its capsule at a_Feet, then lets the clock run past the start-up
    // windows (a fresh controller counts as having just jumped, a fresh climb as cooling down) with the hero
    // held in place.
    void Start(Vec3 a_Feet);

    // Presses a button for a_HoldSteps steps, then lets go.
    void Press(const std::string& a_Name, int a_HoldSteps = 1);
    Collider* Body() const;
};

}  // namespace velmar::test
