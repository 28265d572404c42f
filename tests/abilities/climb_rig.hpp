#pragma once
// The hero of the climbing, swimming and drop-down tests, and the level pieces they need: a test course,
// the real grounded controller, a player input with "Move", "Jump", "Crouch" and "ClimbRelease" (driven
// through overrides, as on-screen controls do), a moving-collider solver and a module manager holding the
// modules a test adds, with the hero's values unless it changes them. Planks, ladders, nets and water are
// built as the level tool builds them.
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "input/player_input.hpp"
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

class ClimbRig {
public:
    explicit ClimbRig(const std::function<void(TestCourse&)>& a_Build);

    // Adds a module template with the hero's name, priority and values ("LadderClimb", "NetClimb", "Swim",
    // "DropDown"); call before Start.
    AbilityModule* Add(const std::string& a_Name);
    template <class T>
    T* AddAs(const std::string& a_Name) {
        return dynamic_cast<T*>(Add(a_Name));
    }
    // Makes the hero with the bottom of its capsule at a_Feet, then lets the clock run past the start-up
    // windows (a fresh controller counts as having just jumped, a fresh climb as cooling down) with the hero
    // held in place.
    void Start(Vec3 a_Feet);

    template <class T>
    T* Module(const std::string& a_Name) {
        return dynamic_cast<T*>(manager->GetModuleWithName(a_Name));
    }
    std::string Running() const { return controller->GetRunningModuleName(); }
    std::string Sprite() const { return controller->GetCurrentSpriteState(); }

    // The stick, as an override gives it: always at full length.
    void Move(Vec2 a_Direction) { move->SetOverride(true, a_Direction); }
    void Button(const std::string& a_Name, bool a_Held);
    // Presses a button for a_HoldSteps steps, then lets go.
    void Press(const std::string& a_Name, int a_HoldSteps = 1);
    void Step(int a_Steps = 1) { course.Step(a_Steps); }
    void Hold(int a_Steps);
    // Steps until a_Done is true (at most a_Limit steps); the steps taken, or -1.
    int StepUntil(const std::function<bool()>& a_Done, int a_Limit);
    int StepUntilRunning(const std::string& a_Name, int a_Limit);

    Vec2 V() const { return collider->m_Velocity; }
    Vec3 P() const { return collider->GetSceneObject().GetPosition(); }
    Vec3 Feet();
    Collider* Body() const;
    double Now() { return course.GetEngine().GetClock().GetFixedTime(); }

    TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    CapsuleMovingColliderSolver* solver = nullptr;
    CapsuleVolumeIntegrity* integrity = nullptr;
    GroundedCharacterController* controller = nullptr;
    PlayerInput* input = nullptr;
    AbilityModuleManager* manager = nullptr;
    DirectionInput* move = nullptr;

private:
    std::vector<AbilityModule*> m_Templates;
};

}  // namespace velmar::test
