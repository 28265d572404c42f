/*
 * Builds a test level and a playable hero in two stages, then drives the hero step by step. The
 * constructor builds the course, Add collects ability templates, and StartHero creates the hero,
 * hands those templates to its manager and activates everything. The stepping and input helpers
 * use pointers that StartHero sets, so they work only after it.
 */
#include "abilities/hero_rig.hpp"

#include <memory>

#include "platform/log.hpp"

namespace velmar::test {
namespace {

// A button reads the input of its own name, while a direction ignores its name and reads the
// shared horizontal and vertical axes.
InputElement Element(const std::string& name, InputType type) {
    InputElement e;
    e.m_Name = name;
    e.m_InputType = type;
    if (type == InputType::Button) {
        e.m_ButtonName = name;
    } else {
        e.m_HorizontalAxisName = "Horizontal";
        e.m_VerticalAxisName = "Vertical";
        e.m_DirectionThreshold = 0.6f;
    }
    return e;
}

}  // namespace

HeroRig::HeroRig(const std::function<void(TestCourse&)>& a_Build, TemplateMaker a_MakeTemplate)
    : m_MakeTemplate(a_MakeTemplate) {
    // Silenced and cleared before the course is built, so lines logged during the build stay in
    // the log for a test to count.
    Log::SetEchoToStderr(false);
    Log::Clear();
    a_Build(course);
}

AbilityModule* HeroRig::Add(const std::string& a_Name) {
    SceneObject* o = course.GetScene().CreateObject(a_Name + "Template", nullptr, false);
    AbilityModule* m = m_MakeTemplate(*o, a_Name);
    m_Templates.push_back(m);
    return m;
}

void HeroRig::StartHero(Vec3 a_Feet, const std::vector<std::string>& a_Buttons, bool a_VolumeIntegrity) {
    // The hero is placed by its centre, so the standing height is added to the feet position.
    collider = &course.AddHero(a_Feet + Vec3{0.0f, kStandingHeight, 0.0f});
    SceneObject& hero = collider->GetSceneObject();
    solver = static_cast<CapsuleMovingColliderSolver*>(
        hero.AttachComponentUninitialised(std::make_unique<CapsuleMovingColliderSolver>()));
    solver->m_ControlledCollider = collider;
    collider->m_CapsuleMovingColliderSolver = solver;
    if (a_VolumeIntegrity) {
        integrity = static_cast<CapsuleVolumeIntegrity*>(
            hero.AttachComponentUninitialised(std::make_unique<CapsuleVolumeIntegrity>()));
    }
    manager = static_cast<AbilityModuleManager*>(
        hero.AttachComponentUninitialised(std::make_unique<AbilityModuleManager>()));
    // Slots follow the order of the Add calls; a template added after this point reaches no slot.
    for (AbilityModule* t : m_Templates) manager->m_AbilitySlots.push_back({t, false});
    controller = static_cast<GroundedCharacterController*>(
        hero.AttachComponentUninitialised(std::make_unique<GroundedCharacterController>()));
    controller->m_ControlledCollider = collider;
    controller->m_AbilityManager = manager;
    input = static_cast<PlayerInput*>(hero.AttachComponentUninitialised(std::make_unique<PlayerInput>()));
    input->m_Inputs.push_back(Element("Move", InputType::Direction));
    for (const std::string& b : a_Buttons) input->m_Inputs.push_back(Element(b, InputType::Button));
    input->m_CharacterController = controller;
    // Runs last, once the references between the components are set and the slots and inputs are
    // filled.
    course.GetScene().ActivateLoadedComponents();
    move = input->GetDirectionInput("Move");
}

void HeroRig::Button(const std::string& a_Name, bool a_Held) {
    // A name without a button is silently ignored.
    if (ButtonInput* b = input->GetButton(a_Name)) b->SetOverride(true, a_Held);
}

void HeroRig::Hold(int a_Steps) {
    controller->LockMovement(true);
    Step(a_Steps);
    controller->LockMovement(false);
}

int HeroRig::StepUntil(const std::function<bool()>& a_Done, int a_Limit) {
    // The condition is tested after each step, so one that already holds still costs a step and
    // returns 1.
    for (int i = 1; i <= a_Limit; ++i) {
        Step();
        if (a_Done()) return i;
    }
    return -1;
}

int HeroRig::StepUntilRunning(const std::string& a_Name, int a_Limit) {
    return StepUntil([&] { return Running() == a_Name; }, a_Limit);
}

Vec3 HeroRig::Feet() {
    CapsuleTransform& t = collider->GetCapsuleTransform();
    // From the centre, half the length plus the radius: length 1.5 and radius 0.25 put the feet 1
    // below, along the capsule's own up direction.
    return P() - t.GetUpDirection() * (t.GetLength() * 0.5f + collider->GetRadius());
}

Vec3 HeroRig::Head() {
    CapsuleTransform& t = collider->GetCapsuleTransform();
    return P() + t.GetUpDirection() * (t.GetLength() * 0.5f + collider->GetRadius());
}

}  // namespace velmar::test
