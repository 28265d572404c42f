#pragma once
// The hero of the rope, mover and plane-trigger tests: a test course, the real grounded controller, a player
// input with "Move", "Jump", "ClimbRelease" and "TeleportEnter" (driven through overrides, as on-screen
// controls do), a moving-collider solver and a module manager holding the modules a test adds.
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "input/player_input.hpp"
#include "support/test_course.hpp"

namespace velmar {
class Zipline;
class ZiplineModule;
}  // namespace velmar

namespace velmar::test {

// The layer of rope volumes, which the hero's zipline module searches.
inline constexpr int kRopeLayer = 9;

// A straight rope (or skate line) between two new anchor objects, with its carrying object and its trigger
// volume on the rope layer; with a_Parent the anchors are its children (a rope on a moving thing).
Zipline& AddRope(TestCourse& a_Course, Vec3 a_Anchor1, Vec3 a_Anchor2, bool a_SkateLine = false,
                 float a_LetGoDistance = 0.5f, SceneObject* a_Parent = nullptr);

class RideRig {
public:
    explicit RideRig(const std::function<void(TestCourse&)>& a_Build = {});

    // An inactive template object for a module of type T; call before Start.
    template <class T>
    T* AddModule(const std::string& a_Name, int a_Priority) {
        SceneObject* o = course.GetScene().CreateObject(a_Name + "Template", nullptr, false);
        T* m = o->AddComponent<T>();
        m->m_ModuleName = a_Name;
        m->m_Priority = a_Priority;
        m_Templates.push_back(m);
        return m;
    }
    // The hero's zipline module ("Zipline", with the values of content/templates/zipline.json).
    ZiplineModule* AddZiplineModule();
    // Makes the hero with the bottom of its capsule at a_Feet. Without a_WithInput the hero has no player
    // input at all.
    void Start(Vec3 a_Feet, bool a_WithInput = true);

    template <class T>
    T* Module(const std::string& a_Name) {
        return dynamic_cast<T*>(manager->GetModuleWithName(a_Name));
    }
    std::string Running() const { return controller->GetRunningModuleName(); }

    void Move(Vec2 a_Direction) { move->SetOverride(true, a_Direction); }
    void Button(const std::string& a_Name, bool a_Held);
    // Presses a button for one step, then lets go.
    void Tap(const std::string& a_Name);
    void Step(int a_Steps = 1) { course.Step(a_Steps); }
    // Steps with the character held in place, so the clock runs past the start-up windows.
    void Hold(int a_Steps);
    // Steps until a_Done (at most a_Limit steps); the steps taken, or -1.
    int StepUntil(const std::function<bool()>& a_Done, int a_Limit);
    // Places the hero at rest with the bottom of its capsule at a_Feet.
    void Place(Vec3 a_Feet);

    Vec2 V() const { return collider->m_Velocity; }
    Vec3 P() const { return collider->GetSceneObject().GetPosition(); }
    double Now() { return course.GetEngine().GetClock().GetFixedTime(); }
    SceneObject* Ground() const;

    TestCourse course;
    SceneObject* hero = nullptr;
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
