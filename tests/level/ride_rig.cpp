/*
 * Sets up a hero on a test course and drives it step by step, with a helper that hangs ropes for
 * it to ride. The constructor lays out the course, then Start creates the hero, wires its
 * components together and fills the pointers that the input, stepping and placing methods go
 * through, so Start has to come before them. Ability templates are read once, in Start, and a
 * template listed later gets no slot.
 */
#include "level/ride_rig.hpp"

#include <memory>

#include "abilities/zipline_module.hpp"
#include "collision/collision_state.hpp"
#include "level/zipline.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"

namespace velmar::test {
namespace {

InputElement ButtonElement(const std::string& name) {
    InputElement e;
    e.m_Name = name;
    e.m_InputType = InputType::Button;
    e.m_ButtonName = name;
    return e;
}

}  // namespace

// The anchors and the carrier are created under a_Parent, but the rope object itself is not.
Zipline& AddRope(TestCourse& a_Course, Vec3 a_Anchor1, Vec3 a_Anchor2, bool a_SkateLine,
                 float a_LetGoDistance, SceneObject* a_Parent) {
    Scene& scene = a_Course.GetScene();
    SceneObject* a1 = scene.CreateObject("Anchor1", a_Parent);
    a1->SetPosition(a_Anchor1);
    SceneObject* a2 = scene.CreateObject("Anchor2", a_Parent);
    a2->SetPosition(a_Anchor2);
    SceneObject* carrier = scene.CreateObject("RopeCarrier", a_Parent);
    SceneObject* rope = scene.CreateObject(a_SkateLine ? "SkateLine" : "Rope");
    rope->SetLayer(kRopeLayer);
    rope->SetTag("zipline");
    rope->SetLocalScale({1, 1, 4});
    ColliderDesc box;
    box.isTrigger = true;
    AddCollider(*rope, box);
    // Attached uninitialised so that the anchors and settings below are in place before
    // ActivateLoadedComponents runs.
    auto* z = static_cast<Zipline*>(rope->AttachComponentUninitialised(std::make_unique<Zipline>()));
    z->m_Anchor1 = a1;
    z->m_Anchor2 = a2;
    z->m_ColPointTransform = carrier;
    z->m_IsSkateLine = a_SkateLine;
    z->m_LetGoDistance = a_LetGoDistance;
    scene.ActivateLoadedComponents();
    return *z;
}

ZiplineModule* RideRig::AddZiplineModule() {
    auto* m = AddModule<ZiplineModule>("Zipline", 55);
    m->m_ZiplineReachRadius = 0.5f;
    m->m_MaxSpeed = 22.0f;
    m->m_DownhillAcceleration = 25.0f;
    m->m_UphillAcceleration = 6.0f;
    m->m_Deceleration = 20.0f;
    // A mask with one bit per layer: layer 9, for example, would give 512. It has to match the
    // layer AddRope sets, or the module would not look for those ropes.
    m->m_ZiplineMask = 1u << kRopeLayer;
    m->m_ZiplineClimbCoolDown = 0.3f;
    m->m_CanReleaseZiplineWithInput = true;
    m->m_CanJumpFromZipline = true;
    return m;
}

RideRig::RideRig(const std::function<void(TestCourse&)>& a_Build) {
    Log::SetEchoToStderr(false);
    // Cleared before a_Build runs, so lines logged while the course is built still count in a
    // test.
    Log::Clear();
    if (a_Build) a_Build(course);
}

void RideRig::Start(Vec3 a_Feet, bool a_WithInput) {
    // Callers give the feet position; the body is placed kStandingHeight above it.
    collider = &course.AddHero(a_Feet + Vec3{0.0f, kStandingHeight, 0.0f});
    hero = &collider->GetSceneObject();
    solver = static_cast<CapsuleMovingColliderSolver*>(
        hero->AttachComponentUninitialised(std::make_unique<CapsuleMovingColliderSolver>()));
    solver->m_ControlledCollider = collider;
    solver->m_ApplyLastMovementAsVelocity = true;
    collider->m_CapsuleMovingColliderSolver = solver;
    manager = static_cast<AbilityModuleManager*>(
        hero->AttachComponentUninitialised(std::make_unique<AbilityModuleManager>()));
    for (AbilityModule* t : m_Templates) manager->m_AbilitySlots.push_back({t, false});
    controller = static_cast<GroundedCharacterController*>(
        hero->AttachComponentUninitialised(std::make_unique<GroundedCharacterController>()));
    controller->m_ControlledCollider = collider;
    controller->m_AbilityManager = manager;
    if (a_WithInput) {
        input =
            static_cast<PlayerInput*>(hero->AttachComponentUninitialised(std::make_unique<PlayerInput>()));
        InputElement m;
        m.m_Name = "Move";
        m.m_InputType = InputType::Direction;
        m.m_HorizontalAxisName = "Horizontal";
        m.m_VerticalAxisName = "Vertical";
        m.m_DirectionThreshold = 0.6f;
        input->m_Inputs.push_back(std::move(m));
        for (const char* name : {"Jump", "ClimbRelease", "TeleportEnter"})
            input->m_Inputs.push_back(ButtonElement(name));
        input->m_CharacterController = controller;
    }
    // Runs once every pointer between the components is set, since they refer to each other.
    course.GetScene().ActivateLoadedComponents();
    if (input) move = input->GetDirectionInput("Move");
}

// Needs a Start with input. A name that matches no button is ignored.
void RideRig::Button(const std::string& a_Name, bool a_Held) {
    if (ButtonInput* b = input->GetButton(a_Name)) b->SetOverride(true, a_Held);
}

// Held for exactly one step. Two taps in a row have no released step between them, so call Step in
// between for a second press.
void RideRig::Tap(const std::string& a_Name) {
    Button(a_Name, true);
    Step();
    Button(a_Name, false);
}

// Leaves movement unlocked, even if it was locked before the call.
void RideRig::Hold(int a_Steps) {
    controller->LockMovement(true);
    Step(a_Steps);
    controller->LockMovement(false);
}

// Tests a_Done after each step, not before the first: true after the third step returns 3, and
// never within a_Limit returns -1.
int RideRig::StepUntil(const std::function<bool()>& a_Done, int a_Limit) {
    for (int i = 1; i <= a_Limit; ++i) {
        Step();
        if (a_Done()) return i;
    }
    return -1;
}

void RideRig::Place(Vec3 a_Feet) {
    controller->SpawnAndResetAtPosition(a_Feet + Vec3{0.0f, kStandingHeight, 0.0f});
}

SceneObject* RideRig::Ground() const {
    return collider->IsGrounded() ? collider->GetGroundedInfo().GetGroundTransform() : nullptr;
}

}  // namespace velmar::test
