/*
 * Builds small levels out of box colliders and places a capsule hero in them. The solid pieces go
 * through Box, and their helpers turn the surface a test cares about, such as a floor's top or a
 * wall's face, into a centre and a size. Pieces are centred on z 0 and 4 deep. The engine's scene
 * owns all objects, so returned references last only as long as the course.
 */
#include "support/test_course.hpp"

#include <cmath>
#include <memory>

#include "platform/log.hpp"

namespace velmar::test {

TestCourse::TestCourse() {
    Log::SetEchoToStderr(false);
    m_Engine.ResetToEmptyScene("TestCourse");
}

TestCourse::~TestCourse() = default;

SceneObject& TestCourse::Box(Vec3 a_Centre, Vec3 a_Size, float a_ZDegrees, const std::string& a_Name) {
    SceneObject* o = GetScene().CreateObject(a_Name);
    o->SetPose(a_Centre, Quat::AngleAxis(a_ZDegrees, Vec3::Forward()));
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = a_Size;
    AddCollider(*o, desc);
    return *o;
}

SceneObject& TestCourse::Floor(float a_TopY, float a_XMin, float a_XMax, float a_Thickness) {
    return Box({(a_XMin + a_XMax) * 0.5f, a_TopY - a_Thickness * 0.5f, 0.0f},
               {a_XMax - a_XMin, a_Thickness, 4.0f}, 0.0f, "Floor");
}

// a_Point lies on the upper surface, so the centre is half the thickness below it along the
// normal. At 30 degrees the normal is (-0.5, 0.87) and the slope rises to the right.
SceneObject& TestCourse::Slope(Vec3 a_Point, float a_Degrees, float a_Length, float a_Thickness) {
    const float rad = a_Degrees * kDegToRad;
    const Vec3 normal{-std::sin(rad), std::cos(rad), 0.0f};
    return Box(a_Point - normal * (a_Thickness * 0.5f), {a_Length, a_Thickness, 4.0f}, a_Degrees, "Slope");
}

SceneObject& TestCourse::Wall(float a_FaceX, bool a_FacingLeft, float a_YMin, float a_YMax,
                              float a_Thickness) {
    // The body lies behind the face: with the face at 5 and a thickness of 1, a wall facing left
    // is centred on 5.5 and one facing right on 4.5.
    const float cx = a_FacingLeft ? a_FaceX + a_Thickness * 0.5f : a_FaceX - a_Thickness * 0.5f;
    return Box({cx, (a_YMin + a_YMax) * 0.5f, 0.0f}, {a_Thickness, a_YMax - a_YMin, 4.0f}, 0.0f, "Wall");
}

SceneObject& TestCourse::Ceiling(float a_BottomY, float a_XMin, float a_XMax, float a_Thickness) {
    return Box({(a_XMin + a_XMax) * 0.5f, a_BottomY + a_Thickness * 0.5f, 0.0f},
               {a_XMax - a_XMin, a_Thickness, 4.0f}, 0.0f, "Ceiling");
}

SceneObject& TestCourse::Block(float a_XMin, float a_XMax, float a_BaseY, float a_TopY) {
    return Box({(a_XMin + a_XMax) * 0.5f, (a_BaseY + a_TopY) * 0.5f, 0.0f},
               {a_XMax - a_XMin, a_TopY - a_BaseY, 4.0f}, 0.0f, "Block");
}

SceneObject& TestCourse::Trigger(Vec3 a_Centre, Vec3 a_Size, const std::string& a_Name) {
    SceneObject* o = GetScene().CreateObject(a_Name);
    o->SetPosition(a_Centre);
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = a_Size;
    desc.isTrigger = true;
    AddCollider(*o, desc);
    return *o;
}

ControlledCapsuleCollider& TestCourse::AddHero(
    Vec3 a_Centre, const std::function<void(ControlledCapsuleCollider&)>& a_Configure) {
    SceneObject* o = GetScene().CreateObject("Hero");
    o->SetTag("Player");
    o->SetLayer(kHeroLayer);
    o->SetPosition(a_Centre);
    auto* collider = static_cast<ControlledCapsuleCollider*>(
        o->AttachComponentUninitialised(std::make_unique<ControlledCapsuleCollider>()));
    // The collider is attached uninitialised, so that a_Configure can change its settings before
    // activation uses them.
    if (a_Configure) a_Configure(*collider);
    GetScene().ActivateLoadedComponents();
    return *collider;
}

// Drives the collider directly, without engine steps, so no controller or other component runs in
// between.
void TestCourse::Move(ControlledCapsuleCollider& a_Hero, Vec2 a_Velocity, int a_Steps) {
    for (int i = 0; i < a_Steps; ++i) a_Hero.UpdateWithVelocity(a_Velocity);
}

void TestCourse::Step(int a_Steps) {
    for (int i = 0; i < a_Steps; ++i) m_Engine.RunFixedStep();
}

}  // namespace velmar::test
