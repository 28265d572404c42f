#pragma once
// The hero of the wall and ledge module tests: a test course, the real grounded controller, a player input
// with "Move", "Jump" and "Crouch" (driven through overrides, as on-screen controls do), a moving-collider
// solver and a module manager holding the modules a test adds, with the hero's values unless it changes
// them.
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "input/player_input.hpp"
#include "support/test_course.hpp"

namespace velmar::test {

class WallRig {
public:
    explicit WallRig(const std::function<void(TestCourse&)>& a_Build);

    // Adds a module template with the hero's name, priority and values ("WallStick", "WallSlide",
    // "WallJump", "WallRun", "WallClimb", "LedgeHang", "EdgeClimb", "EdgeJump", "Jetpack"); call before
    // Start.
    AbilityModule* Add(const std::string& a_Name);
    template <class T>
    T* AddAs(const std::string& a_Name) {
        return dynamic_cast<T*>(Add(a_Name));
    }
    // Makes the hero with the bottom of its capsule at a_Feet.
    void Start(Vec3 a_Feet);

    template <class T>
    T* Module(const std::string& a_Name) {
        return dynamic_cast<T*>(manager->GetModuleWithName(a_Name));
    }
    std::string Running() const { return controller->GetRunningModuleName(); }
    std::string Sprite() const { return controller->GetCurrentSpriteState(); }

    void Move(Vec2 a_Direction) { move->SetOverride(true, a_Direction); }
    void Button(const std::string& a_Name, bool a_Held);
    // Presses jump for one step, then lets go (a tap); a_HoldSteps > 1 holds it that long.
    void Jump(int a_HoldSteps = 1);
    void Step(int a_Steps = 1) { course.Step(a_Steps); }
    // Steps with the character held in place: the clock runs past the start-up windows (a fresh
    // controller counts as having just jumped, a fresh ledge hang as cooling down) without moving it.
    void Hold(int a_Steps);
    // Steps until a_Done is true (at most a_Limit steps); the steps taken, or -1.
    int StepUntil(const std::function<bool()>& a_Done, int a_Limit);
    // Steps until the named module runs; the steps taken, or -1.
    int StepUntilRunning(const std::string& a_Name, int a_Limit);

    Vec2 V() const { return collider->m_Velocity; }
    Vec3 P() const { return collider->GetSceneObject().GetPosition(); }
    Vec3 Feet();
    Vec3 Head();
    Vec3 Up() { return collider->GetCapsuleTransform().GetUpDirection(); }
    double Now() { return course.GetEngine().GetClock().GetFixedTime(); }

    TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    CapsuleMovingColliderSolver* solver = nullptr;
    GroundedCharacterController* controller = nullptr;
    PlayerInput* input = nullptr;
    AbilityModuleManager* manager = nullptr;
    DirectionInput* move = nullptr;

private:
    std::vector<AbilityModule*> m_Templates;
};

}  // namespace velmar::test
