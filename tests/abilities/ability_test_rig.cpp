/*
 * Builds small scenes out of boxes, kinematic platforms and a hero, and advances them by fixed
 * engine steps. A platform or hero is created inactive, gets its components and field values, and
 * is switched on last, so activation meets a fully wired object. TestWalker then turns walking,
 * jumping and gravity into one velocity per default move and hands it to the collider.
 */
#include "abilities/ability_test_rig.hpp"

#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/registry.hpp"

namespace velmar {

void TestWalker::DefaultUpdateMovement() {
    ControlledCollider* collider = GetCollider();
    const float dt = GetEngine().GetClock().GetFixedStepF();
    Vec2 v = collider->GetVelocity();
    if (collider->IsGrounded()) {
        // Standing or walking along the ground with no slide: carrying tests see only the solver's motion.
        v = collider->GetGroundedInfo().GetWalkDirection(Vec2(m_WalkSpeed, 0.0f)) * m_WalkSpeed;
        // A request made in the air stays set until a grounded step uses it. Only the vertical
        // part is replaced, so the walking speed carries into the jump.
        if (m_JumpRequested) {
            m_JumpRequested = false;
            v = Vec2(v.x, m_JumpSpeed);
        }
    } else {
        // With the default gravity of 50 and a 0.02 s step, this takes 1.0 off the vertical speed
        // per airborne step.
        v.y -= m_Gravity * dt;
    }
    collider->UpdateWithVelocity(v);
    if (m_AfterMove) m_AfterMove();
}

AbilityRig::AbilityRig() {
    Log::SetEchoToStderr(false);
    // The log is shared by the whole process, so lines from an earlier test would otherwise count
    // in this one.
    Log::Clear();
}

AbilityRig::~AbilityRig() = default;

SceneObject* AbilityRig::AddBox(const std::string& name, Vec3 centre, Vec3 size, Quat rotation) {
    SceneObject* o = GetScene().CreateObject(name);
    o->SetPose(centre, rotation);
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = size;
    AddCollider(*o, desc);
    return o;
}

SimpleMovingPlatform* AbilityRig::AddPlatform(const std::string& name, Vec3 centre, Vec3 size, Vec3 velocity,
                                              float angularSpeed, float travelTime) {
    SceneObject* o = GetScene().CreateObject(name, nullptr, false);
    o->SetPosition(centre);
    ColliderDesc desc;
    desc.shape = ColliderShape::Box;
    desc.size = size;
    desc.body = BodyType::Kinematic;
    AddCollider(*o, desc);
    auto* mover = o->AddComponent<SimpleMovingPlatform>();
    mover->m_Velocity = velocity;
    mover->m_AngularSpeed = angularSpeed;
    mover->m_TravelTime = travelTime;
    // Activated only after the mover's fields are set, so it cannot start with default values.
    o->SetActive(true);
    return mover;
}

Vec3 HeroMiddleAbove(Vec3 feet) {
    const ControlledCapsuleCollider defaults;
    // Half the length plus one radius leads from the bottom to the middle: a radius of 0.25 and a
    // length of 1.5 would give 0.25 + 0.75 = 1.0.
    return feet + Vec3(0.0f, defaults.m_Radius + defaults.m_Length * 0.5f, 0.0f);
}

HeroParts AbilityRig::AddHero(Vec3 feet, const std::vector<AbilityModule*>& templates, HeroOptions options) {
    HeroParts hero;
    hero.object = GetScene().CreateObject("Hero", nullptr, false);
    hero.object->SetTag("Player");
    hero.object->SetPosition(HeroMiddleAbove(feet));
    hero.collider = hero.object->AddComponent<ControlledCapsuleCollider>();
    hero.collider->ApplyLayerDefaults();
    if (options.withSolver) {
        hero.solver = hero.object->AddComponent<CapsuleMovingColliderSolver>();
        // Collider and solver need each other, so both links are set before activation.
        hero.solver->m_ControlledCollider = hero.collider;
        hero.collider->m_CapsuleMovingColliderSolver = hero.solver;
    }
    if (options.withManager) {
        hero.manager = hero.object->AddComponent<AbilityModuleManager>();
        // Without a manager the templates are ignored.
        for (AbilityModule* t : templates) hero.manager->m_AbilitySlots.push_back({t, false});
    }
    hero.controller = hero.object->AddComponent<TestWalker>();
    hero.controller->m_ControlledCollider = hero.collider;
    if (hero.manager) hero.controller->m_AbilityManager = hero.manager;
    if (options.withIntegrity) hero.integrity = hero.object->AddComponent<CapsuleVolumeIntegrity>();
    hero.object->SetActive(true);
    return hero;
}

void AbilityRig::Step(int count) {
    for (int i = 0; i < count; ++i) engine.RunFixedStep();
}

VELMAR_REGISTER_COMPONENT(TestWalker);

}  // namespace velmar
