#pragma once
// A few lines to build a course for character tests: floors, slopes, steps, walls, ceilings, gaps and
// triggers as static boxes, a hero capsule on its own layer, and helpers to step the engine.
//
//   TestCourse course;
//   course.Floor(0.0f);                       // top surface at y = 0
//   auto& hero = course.AddHero({0, 1, 0});   // bottom of the capsule on the floor
//   course.Move(hero, {3, -10}, 50);          // 50 steps of UpdateWithVelocity
#include <functional>
#include <string>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene.hpp"

namespace velmar::test {

inline constexpr int kHeroLayer = 31;
// Height of the middle of a standing default capsule above the surface it stands on.
inline constexpr float kStandingHeight = 0.25f + 0.75f;

class TestCourse {
public:
    TestCourse();
    ~TestCourse();

    Engine& GetEngine() { return m_Engine; }
    Scene& GetScene() { return m_Engine.GetActiveScene(); }

    // A static box with its centre, full size and a turn about z (degrees).
    SceneObject& Box(Vec3 a_Centre, Vec3 a_Size, float a_ZDegrees = 0.0f, const std::string& a_Name = "Box");
    // A floor whose top surface lies at a_TopY from a_XMin to a_XMax.
    SceneObject& Floor(float a_TopY, float a_XMin = -50.0f, float a_XMax = 50.0f, float a_Thickness = 1.0f);
    // A slope whose top surface rises at a_Degrees (positive: rising to the right) through a_Point.
    SceneObject& Slope(Vec3 a_Point, float a_Degrees, float a_Length = 20.0f, float a_Thickness = 1.0f);
    // A wall whose face lies at x = a_FaceX, facing -x when a_FacingLeft (the wall is to the right of the
    // face).
    SceneObject& Wall(float a_FaceX, bool a_FacingLeft, float a_YMin = -10.0f, float a_YMax = 10.0f,
                      float a_Thickness = 1.0f);
    // A ceiling whose lower surface lies at a_BottomY.
    SceneObject& Ceiling(float a_BottomY, float a_XMin = -50.0f, float a_XMax = 50.0f,
                         float a_Thickness = 1.0f);
    // A step (or ledge) from a_XMin to a_XMax with its top at a_TopY, standing on a_BaseY.
    SceneObject& Block(float a_XMin, float a_XMax, float a_BaseY, float a_TopY);
    SceneObject& Trigger(Vec3 a_Centre, Vec3 a_Size, const std::string& a_Name = "Trigger");

    // A hero capsule (scene object "Hero", tag "Player", layer 31) with its middle at a_Centre; a_Configure
    // sets fields before the collider's creation step.
    ControlledCapsuleCollider& AddHero(
        Vec3 a_Centre, const std::function<void(ControlledCapsuleCollider&)>& a_Configure = {});
    // a_Steps physics steps, each handing a_Velocity to the collider (the test is the controller).
    void Move(ControlledCapsuleCollider& a_Hero, Vec2 a_Velocity, int a_Steps = 1);
    // Full engine steps (every component's step, the simulation and the notifications).
    void Step(int a_Steps = 1);

private:
    Engine m_Engine;
};

}  // namespace velmar::test
