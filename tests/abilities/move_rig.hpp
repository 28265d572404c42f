#pragma once
// The hero of the movement-module tests: a test course, the real grounded controller with the hero's
// tunables, a player input with the hero's elements (driven through overrides, as on-screen controls do)
// and a module manager holding the modules a test asks for, each with the hero's values.
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "character/grounded_character_controller.hpp"
#include "input/player_input.hpp"
#include "support/test_course.hpp"

namespace velmar::test {

class MoveRig {
public:
    // The hero stands (or falls) for 10 steps before the test begins. a_Modules by name: "Crouch", "Slide",
    // "Sprint", "Dash", "DoubleJump", "Jetpack". a_WithoutInputs are left out of the input table; a_Configure
    // sets the module templates' fields before the hero is made.
    MoveRig(const std::function<void(TestCourse&)>& a_Build, Vec3 a_Feet,
            const std::vector<std::string>& a_Modules, const std::vector<std::string>& a_WithoutInputs = {},
            const std::function<void(AbilityModule&)>& a_Configure = {});

    template <class T>
    T* Module(const std::string& a_Name) {
        return dynamic_cast<T*>(manager->GetModuleWithName(a_Name));
    }
    std::string Running() const;

    void Move(Vec2 a_Direction) { move->SetOverride(true, a_Direction); }
    void Aim(Vec2 a_Direction);
    // Holds or lets go of a button ("Jump", "Crouch", "Sprint", "Dash"); the latch makes the edges.
    void Button(const std::string& a_Name, bool a_Held);
    void Step(int a_Steps = 1) { course.Step(a_Steps); }
    // Steps until a_Done is true (at most a_Limit steps); the steps taken, or -1.
    int StepUntil(const std::function<bool()>& a_Done, int a_Limit);

    Vec2 V() const { return collider->m_Velocity; }
    Vec3 P() const { return collider->GetSceneObject().GetPosition(); }
    // The bottom of the capsule.
    Vec3 Feet();
    bool Grounded() const { return collider->IsGrounded(); }
    double Now() { return course.GetEngine().GetClock().GetFixedTime(); }

    TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    GroundedCharacterController* controller = nullptr;
    PlayerInput* input = nullptr;
    AbilityModuleManager* manager = nullptr;
    DirectionInput* move = nullptr;
};

}  // namespace velmar::test
