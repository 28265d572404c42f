/*
 * Supplies the climbing tests with hero modules and with level pieces to use them on. ClimbRig
 * hands MakeTemplate to HeroRig, which gets from it a configured module for a name. The Add
 * functions put objects into the course's scene, each with a box collider centred between the
 * given edges, and return pointers or references for the test to adjust. The layer constants tie
 * the two halves together: modules search the same layers the pieces are placed on.
 */
#include "abilities/climb_rig.hpp"

#include <memory>

#include "abilities/drop_down_module.hpp"
#include "abilities/ladder_climb_module.hpp"
#include "abilities/net_climb_module.hpp"
#include "abilities/swim_module.hpp"
#include "platform/physics/collider.hpp"

namespace velmar::test {
namespace {

// The hero's values (content/templates).
AbilityModule* MakeTemplate(SceneObject& o, const std::string& name) {
    // Stays null for a name that matches no branch, and the caller then gets null with no
    // component added. The four priorities differ, so no two of these modules tie.
    AbilityModule* m = nullptr;
    int priority = 0;
    if (name == "LadderClimb") {
        auto* l = o.AddComponent<LadderClimbModule>();
        l->m_LadderReachRadius = 0.6f;
        l->m_Speed = 7.0f;
        // Must be the layer AddLadder sets, or the module's search would miss the ladder.
        l->m_LadderMask = Layers::Mask(kClimbableLayer);
        l->m_LadderClimbCoolDown = 0.25f;
        l->m_CanPassThroughOneWayPlatforms = true;
        l->m_CanExitSidesOfLadder = true;
        l->m_CanExitBottomOfLadder = true;
        l->m_CanReleaseLadderWithButton = true;
        l->m_CanJumpFromLadder = true;
        l->m_VerticalJumpVelocity = 20.0f;
        l->m_HorizontalJumpVelocity = 12.0f;
        m = l, priority = 58;
    } else if (name == "NetClimb") {
        auto* n = o.AddComponent<NetClimbModule>();
        n->m_NetReachRadius = 0.6f;
        n->m_Speed = 5.0f;
        // The same layer as for ladders, so the layer alone does not tell a net from a ladder.
        n->m_NetMask = Layers::Mask(kClimbableLayer);
        n->m_NetClimbCoolDown = 0.25f;
        n->m_CanPassThroughOneWayPlatforms = true;
        n->m_CanExitSidesOfNet = true;
        n->m_CanExitBottomOfNet = true;
        n->m_CanReleaseNetWithButton = true;
        n->m_CanJumpFromNet = true;
        n->m_VerticalJumpVelocity = 20.0f;
        n->m_HorizontalJumpVelocity = 12.0f;
        m = n, priority = 57;
    } else if (name == "Swim") {
        auto* s = o.AddComponent<SwimModule>();
        s->m_WaterLayer = Layers::Mask(kWaterLayer);
        s->m_SwimRadius = 0.5f;
        s->m_Gravity = 8.0f;
        s->m_Acceleration = 40.0f;
        s->m_MaxSpeed = 8.0f;
        s->m_Friction = 4.0f;
        s->m_Deceleration = 20.0f;
        s->m_MinExitVel = 18.0f;
        m = s, priority = 56;
    } else if (name == "DropDown") {
        auto* d = o.AddComponent<DropDownModule>();
        d->m_JumpDownVelocity = 10.0f;
        m = d, priority = 55;
    }
    // The module takes the requested name, so tests can look it up by the string they asked for.
    if (m) {
        m->m_ModuleName = name;
        m->m_Priority = priority;
    }
    return m;
}

// The size is the full extent, so callers place the object at the middle of the area it should
// cover.
Collider& AddBoxCollider(SceneObject& o, Vec3 size, bool trigger, BodyType body = BodyType::Static) {
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = size;
    desc.isTrigger = trigger;
    desc.body = body;
    return AddCollider(o, desc);
}

}  // namespace

Plank AddPlank(TestCourse& a_Course, float a_XMin, float a_XMax, float a_TopY, bool a_Kinematic) {
    Scene& scene = a_Course.GetScene();
    Plank plank;
    const float width = a_XMax - a_XMin;
    plank.object = scene.CreateObject("Plank");
    plank.object->SetPosition({(a_XMin + a_XMax) * 0.5f, a_TopY - kPlankThickness * 0.5f, 0.0f});
    plank.collider = &AddBoxCollider(*plank.object, {width, kPlankThickness, 4.0f}, false,
                                     a_Kinematic ? BodyType::Kinematic : BodyType::Static);
    SceneObject* pass = scene.CreateObject("PlankPass", plank.object);
    // The pass volume: the plank and the room below it, up to just under the top, so a hero standing on the
    // plank is not inside it.
    const float top = a_TopY - kPlankPassTopGap;
    // With the top at y = 3, the plank fills 2.75 to 3 and the pass volume 0.25 to 2.95, which
    // makes it 2.7 high and centred at 1.6.
    const float bottom = a_TopY - kPlankThickness - kPlankPassDepth;
    pass->SetPosition({(a_XMin + a_XMax) * 0.5f, (top + bottom) * 0.5f, 0.0f});
    AddBoxCollider(*pass, {width, top - bottom, 4.0f}, true);
    // Attached uninitialised so that m_PlatformCollider is already set when
    // ActivateLoadedComponents runs below. Keep that order.
    plank.platform =
        static_cast<OneWayPlatform*>(pass->AttachComponentUninitialised(std::make_unique<OneWayPlatform>()));
    plank.platform->m_PlatformCollider = plank.collider;
    scene.ActivateLoadedComponents();
    return plank;
}

// m_Height repeats the trigger's height, and the two must agree. From y = 1 to y = 6 the object
// sits at 3.5 and both heights are 5.
Ladder& AddLadder(TestCourse& a_Course, float a_X, float a_BottomY, float a_TopY) {
    SceneObject* o = a_Course.GetScene().CreateObject("Ladder");
    o->SetLayer(kClimbableLayer);
    o->SetPosition({a_X, (a_BottomY + a_TopY) * 0.5f, 0.0f});
    AddBoxCollider(*o, {0.4f, a_TopY - a_BottomY, 1.0f}, true);
    Ladder* ladder = o->AddComponent<Ladder>();
    ladder->m_Height = a_TopY - a_BottomY;
    return *ladder;
}

// As with the ladder, the component's size has to match the trigger's: x from 2 to 8 and y from 1
// to 5 give a 6 by 4 net centred at (5, 3).
Net& AddNet(TestCourse& a_Course, float a_XMin, float a_XMax, float a_YMin, float a_YMax) {
    SceneObject* o = a_Course.GetScene().CreateObject("Net");
    o->SetLayer(kClimbableLayer);
    o->SetPosition({(a_XMin + a_XMax) * 0.5f, (a_YMin + a_YMax) * 0.5f, 0.0f});
    AddBoxCollider(*o, {a_XMax - a_XMin, a_YMax - a_YMin, 1.0f}, true);
    Net* net = o->AddComponent<Net>();
    net->m_Width = a_XMax - a_XMin;
    net->m_Height = a_YMax - a_YMin;
    return *net;
}

// Water carries no component of its own; its layer and trigger volume are all that mark it.
SceneObject& AddWater(TestCourse& a_Course, float a_XMin, float a_XMax, float a_YMin, float a_YMax) {
    SceneObject* o = a_Course.GetScene().CreateObject("Water");
    o->SetLayer(kWaterLayer);
    o->SetPosition({(a_XMin + a_XMax) * 0.5f, (a_YMin + a_YMax) * 0.5f, 0.0f});
    AddBoxCollider(*o, {a_XMax - a_XMin, a_YMax - a_YMin, 4.0f}, true);
    return *o;
}

ClimbRig::ClimbRig(const std::function<void(TestCourse&)>& a_Build) : HeroRig(a_Build, MakeTemplate) {}

void ClimbRig::Start(Vec3 a_Feet) {
    StartHero(a_Feet, {"Jump", "Crouch", "ClimbRelease"}, /*a_VolumeIntegrity=*/true);
    // At a step of 0.02 s, 15 steps last 0.3 s, just longer than the 0.25 s cool-down of the
    // ladder and net modules. Raising those cool-downs means holding longer here.
    Hold(15);
}

// The release is set after the last held step, so the game sees it only on the next step the test
// runs. With a_HoldSteps at 0, no step would fall between press and release.
void ClimbRig::Press(const std::string& a_Name, int a_HoldSteps) {
    Button(a_Name, true);
    Step(a_HoldSteps);
    Button(a_Name, false);
}

Collider* ClimbRig::Body() const { return collider->GetBodyCollider(); }

}  // namespace velmar::test
