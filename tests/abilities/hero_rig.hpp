#pragma once
// What the module rigs share: a test course, the real grounded controller, a player input with "Move" and
// the rig's buttons (driven through overrides, as on-screen controls do), a moving-collider solver and a
// module manager holding the module templates a test adds.
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "input/player_input.hpp"
#include "support/test_course.hpp"

namespace velmar::test {

class HeroRig {
public:
    // Makes a module template with the hero's name, priority and values, or null for an unknown name.
    using TemplateMaker = AbilityModule* (*)(SceneObject&, const std::string&);

    // Adds a module template (see the rig for its names); call before Start.
    AbilityModule* Add(const std::string& a_Name);
    template <class T>
    T* AddAs(const std::string& a_Name) {
        return dynamic_cast<T*>(Add(a_Name));
    }

    template <class T>
    T* Module(const std::string& a_Name) {
        return dynamic_cast<T*>(manager->GetModuleWithName(a_Name));
    }
    std::string Running() const { return controller->GetRunningModuleName(); }
    std::string Sprite() const { return controller->GetCurrentSpriteState(); }

    // The stick, as an override gives it: always at full length.
    void Move(Vec2 a_Direction) { move->SetOverride(true, a_Direction); }
    void Button(const std::string& a_Name, bool a_Held);
    void Step(int a_Steps = 1) { course.Step(a_Steps); }
    // Steps with the character held in place: the clock runs past the start-up windows (a fresh
    // controller counts as having just jumped, a fresh module as cooling down) without moving it.
    void Hold(int a_Steps);
    // Steps until a_Done is true (at most a_Limit steps); the steps taken, or -1.
    int StepUntil(const std::function<bool()>& a_Done, int a_Limit);
    // Steps until the named module runs; the steps taken, or -1.
    int StepUntilRunning(const std::string& a_Name, int a_Limit);

    Vec2 V() const { return collider->m_Velocity; }
    Vec3 P() const { return collider->GetSceneObject().GetPosition(); }
    Vec3 Feet();
    Vec3 Head();
    double Now() { return course.GetEngine().GetClock().GetFixedTime(); }

    TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    CapsuleMovingColliderSolver* solver = nullptr;
    // Only where the rig asks for it.
    CapsuleVolumeIntegrity* integrity = nullptr;
    GroundedCharacterController* controller = nullptr;
    PlayerInput* input = nullptr;
    AbilityModuleManager* manager = nullptr;
    DirectionInput* move = nullptr;

protected:
    HeroRig(const std::function<void(TestCourse&)>& a_Build, TemplateMaker a_MakeTemplate);
    // Makes the hero with the bottom of its capsule at a_Feet, its input "Move" and a_Buttons.
    void StartHero(Vec3 a_Feet, const std::vector<std::string>& a_Buttons, bool a_VolumeIntegrity);

private:
    TemplateMaker m_MakeTemplate;
    std::vector<AbilityModule*> m_Templates;
};

}  // namespace velmar::test
