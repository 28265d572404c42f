/*
 * Builds a playable hero inside a test course and gives tests small calls to drive and observe it.
 * The constructor does the work in a fixed order: scenery, module templates, hero, then manager,
 * controller and input, which are wired together by pointer before the scene activates them. After
 * that a test sets inputs through overrides, advances the course in steps and reads the results
 * back from the collider and controller.
 */
#include "abilities/move_rig.hpp"

#include <algorithm>
#include <memory>

#include "abilities/crouching_module.hpp"
#include "abilities/dash_module.hpp"
#include "abilities/double_jump_module.hpp"
#include "abilities/jetpack_module.hpp"
#include "abilities/sliding_module.hpp"
#include "abilities/sprint_module.hpp"
#include "platform/log.hpp"

namespace velmar::test {
namespace {

// The hero's priorities (content/templates).
AbilityModule* MakeTemplate(Scene& scene, const std::string& name) {
    // Created inactive, like a template that is still being filled in. A name that matches none of
    // the lines below leaves m null, and null is returned.
    SceneObject* o = scene.CreateObject(name + "Template", nullptr, false);
    AbilityModule* m = nullptr;
    int priority = 0;
    // The comma operator keeps both assignments under the one if, so the priority changes together
    // with the component.
    if (name == "Crouch") m = o->AddComponent<CrouchingModule>(), priority = 20;
    if (name == "Slide") m = o->AddComponent<SlidingModule>(), priority = 30;
    if (name == "Sprint") m = o->AddComponent<SprintModule>(), priority = 10;
    if (name == "Dash") m = o->AddComponent<DashModule>(), priority = 60;
    if (name == "DoubleJump") m = o->AddComponent<DoubleJumpModule>(), priority = 50;
    if (name == "Jetpack") m = o->AddComponent<JetpackModule>(), priority = 40;
    if (m) {
        m->m_ModuleName = name;
        m->m_Priority = priority;
    }
    return m;
}

// The one name serves as both element name and button name, so Button("Jump", ...) finds the
// element by the same string.
InputElement ButtonElement(const std::string& name) {
    InputElement e;
    e.m_Name = name;
    e.m_InputType = InputType::Button;
    e.m_ButtonName = name;
    return e;
}

InputElement Direction(const std::string& name, const std::string& h, const std::string& v, float threshold) {
    InputElement e;
    e.m_Name = name;
    e.m_InputType = InputType::Direction;
    e.m_HorizontalAxisName = h;
    e.m_VerticalAxisName = v;
    e.m_DirectionThreshold = threshold;
    return e;
}

}  // namespace

MoveRig::MoveRig(const std::function<void(TestCourse&)>& a_Build, Vec3 a_Feet,
                 const std::vector<std::string>& a_Modules, const std::vector<std::string>& a_WithoutInputs,
                 const std::function<void(AbilityModule&)>& a_Configure) {
    // Done before the course is built, so the log holds messages from this rig's set-up onwards.
    Log::SetEchoToStderr(false);
    Log::Clear();
    a_Build(course);
    Scene& scene = course.GetScene();
    std::vector<AbilityModule*> templates;
    for (const std::string& name : a_Modules) {
        AbilityModule* t = MakeTemplate(scene, name);
        // Runs after the name and priority are set, so a_Configure can read or override them, and
        // before the manager receives the template.
        if (t && a_Configure) a_Configure(*t);
        templates.push_back(t);
    }
    collider = &course.AddHero(a_Feet + Vec3{0.0f, kStandingHeight, 0.0f});
    SceneObject& hero = collider->GetSceneObject();
    // Attached uninitialised so that the slots and the pointers between the components can be
    // filled in first; ActivateLoadedComponents below then starts them fully wired. The hero takes
    // the unique_ptr, and the rig keeps a plain pointer.
    manager = static_cast<AbilityModuleManager*>(
        hero.AttachComponentUninitialised(std::make_unique<AbilityModuleManager>()));
    for (AbilityModule* t : templates) manager->m_AbilitySlots.push_back({t, false});
    controller = static_cast<GroundedCharacterController*>(
        hero.AttachComponentUninitialised(std::make_unique<GroundedCharacterController>()));
    controller->m_ControlledCollider = collider;
    controller->m_AbilityManager = manager;
    input = static_cast<PlayerInput*>(hero.AttachComponentUninitialised(std::make_unique<PlayerInput>()));
    std::vector<InputElement> elements;
    elements.push_back(Direction("Move", "Horizontal", "Vertical", 0.6f));
    elements.push_back(ButtonElement("Jump"));
    elements.push_back(ButtonElement("Crouch"));
    elements.push_back(ButtonElement("Sprint"));
    elements.push_back(ButtonElement("Dash"));
    elements.push_back(Direction("Aim", "AimHorizontal", "AimVertical", 0.5f));
    // An element is moved into the input table unless its name is in a_WithoutInputs, compared
    // exactly.
    for (InputElement& e : elements) {
        const auto& left = a_WithoutInputs;
        if (std::find(left.begin(), left.end(), e.m_Name) == left.end())
            input->m_Inputs.push_back(std::move(e));
    }
    input->m_CharacterController = controller;
    scene.ActivateLoadedComponents();
    move = input->GetDirectionInput("Move");
    // Settle, and let the clock pass the controller's just-jumped window that its start counts as.
    Step(10);
}

std::string MoveRig::Running() const { return controller->GetRunningModuleName(); }

// Does nothing when "Aim" was left out of the input table; the existence check comes before the
// lookup.
void MoveRig::Aim(Vec2 a_Direction) {
    if (DirectionInput* aim = input->DoesInputExist("Aim") ? input->GetDirectionInput("Aim") : nullptr)
        aim->SetOverride(true, a_Direction);
}

void MoveRig::Button(const std::string& a_Name, bool a_Held) {
    if (!input->DoesInputExist(a_Name)) return;
    if (ButtonInput* b = input->GetButton(a_Name)) b->SetOverride(true, a_Held);
}

// Steps before it tests, so a condition that already holds still costs one step and returns 1. If
// it first holds after the third step, the result is 3; a limit of 0 returns -1 without stepping.
int MoveRig::StepUntil(const std::function<bool()>& a_Done, int a_Limit) {
    for (int i = 1; i <= a_Limit; ++i) {
        Step();
        if (a_Done()) return i;
    }
    return -1;
}

// Measured from the object's position, taken as the capsule's middle, along its own up direction:
// with length 1.0 and radius 0.25 the point lies 0.75 below. On a tilted capsule it is the end of
// the axis, not the lowest point in the world.
Vec3 MoveRig::Feet() {
    CapsuleTransform& t = collider->GetCapsuleTransform();
    return P() - t.GetUpDirection() * (t.GetLength() * 0.5f + collider->GetRadius());
}

}  // namespace velmar::test
