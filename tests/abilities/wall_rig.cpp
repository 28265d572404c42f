/*
 * Supplies the wall and ledge tests with ability modules already tuned to the hero's values. The
 * constructor hands HeroRig a function that turns a module name into a configured component on a
 * given scene object. Start then makes the hero with its button names, and Jump drives one of
 * those buttons across a number of steps, so it belongs after Start.
 */
#include "abilities/wall_rig.hpp"

#include <memory>

#include "abilities/edge_climb_module.hpp"
#include "abilities/edge_jump_module.hpp"
#include "abilities/jetpack_module.hpp"
#include "abilities/ledge_hang_module.hpp"
#include "abilities/wall_climb_module.hpp"
#include "abilities/wall_jump_module.hpp"
#include "abilities/wall_run_module.hpp"
#include "abilities/wall_sliding_module.hpp"
#include "abilities/wall_stick_module.hpp"

namespace velmar::test {
namespace {

// The hero's values (content/templates).
AbilityModule* MakeTemplate(SceneObject& o, const std::string& name) {
    // Both defaults survive a name that matches no branch: nothing is added to the object and the
    // caller gets null.
    AbilityModule* m = nullptr;
    int priority = 0;
    if (name == "WallStick") {
        // The concrete pointer is kept because the tuning fields belong to the derived type; m
        // carries only the base part on to the shared code below.
        auto* s = o.AddComponent<WallStickModule>();
        s->m_DisableWhenGoingUpwards = true;
        // The comma joins two separate assignments, so m gets the module and priority gets 31. The
        // nine branches use nine different priorities, from 31 to 75.
        m = s, priority = 31;
    } else if (name == "WallSlide") {
        auto* s = o.AddComponent<WallSlidingModule>();
        s->m_SlideFriction = 40.0f;
        s->m_SlideGravity = 20.0f;
        s->m_ApplyFrictionIfGoingUpwards = true;
        s->m_EscapeCornerRaycastDistance = 0.05f;
        s->m_EscapeVelocity = 60.0f;
        s->m_HonorJumpCut = true;
        m = s, priority = 32;
    } else if (name == "WallJump") {
        auto* j = o.AddComponent<WallJumpModule>();
        j->m_JumpVelocity = 38.0f;
        j->m_JumpAlignedToWallFactor = 0.3f;
        j->m_ResetVerticalSpeedIfFalling = true;
        m = j, priority = 70;
    } else if (name == "WallRun") {
        auto* r = o.AddComponent<WallRunModule>();
        r->m_WallRunGravity = 30.0f;
        r->m_WallRunForce = 12.0f;
        r->m_DisableWhenBelowVelocity = true;
        r->m_AllowOnlyWhenJustTouchingWall = true;
        m = r, priority = 36;
    } else if (name == "WallClimb") {
        auto* c = o.AddComponent<WallClimbModule>();
        c->m_Speed = 5.0f;
        m = c, priority = 34;
    } else if (name == "LedgeHang") {
        auto* h = o.AddComponent<LedgeHangModule>();
        h->m_DisableWhenGoingUpwards = true;
        h->m_LedgeHangCoolDown = 0.3f;
        m = h, priority = 38;
    } else if (name == "EdgeClimb") {
        auto* c = o.AddComponent<EdgeClimbModule>();
        c->m_MoveUpTime = 0.25f;
        c->m_MoveSideTime = 0.15f;
        c->m_MoveUpMargin = 0.05f;
        c->m_MoveSideDistance = 0.6f;
        m = c, priority = 45;
    } else if (name == "EdgeJump") {
        auto* j = o.AddComponent<EdgeJumpModule>();
        j->m_JumpVelocity = 24.0f;
        m = j, priority = 75;
    } else if (name == "Jetpack") {
        auto* j = o.AddComponent<JetpackModule>();
        j->m_JetpackForce = 80.0f;
        j->m_MaxUpwardsVelocity = 12.0f;
        j->m_MinUpwardsVelocity = -4.0f;
        j->m_MaxFuel = 1.5f;
        j->m_FuelConsumptionRate = 1.0f;
        j->m_FuelRegenerationRate = 1.5f;
        j->m_RefuelWhileTouchingWall = true;
        m = j, priority = 40;
    }
    // The module takes the requested string as its name, so one spelling serves both for making it
    // and for looking it up.
    if (m) {
        m->m_ModuleName = name;
        m->m_Priority = priority;
    }
    return m;
}

}  // namespace

WallRig::WallRig(const std::function<void(TestCourse&)>& a_Build) : HeroRig(a_Build, MakeTemplate) {}

// Jump() presses its button by the same "Jump" string, so the two spellings have to agree.
void WallRig::Start(Vec3 a_Feet) { StartHero(a_Feet, {"Jump", "Crouch"}, /*a_VolumeIntegrity=*/false); }

void WallRig::Jump(int a_HoldSteps) {
    Button("Jump", true);
    Step(a_HoldSteps);
    // The release comes after the stepping and no step follows it here. With a_HoldSteps = 3,
    // three steps run with the button down, and the test's own next step is the first to see it
    // up.
    Button("Jump", false);
}

}  // namespace velmar::test
