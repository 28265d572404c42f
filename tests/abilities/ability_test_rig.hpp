#pragma once
// A small world for the ability and carrying tests: an engine with a physics world, boxes and kinematic
// platforms, and a hero (capsule collider, moving-collider solver, module manager and a plain walking
// controller) built from module templates.
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module.hpp"
#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "collision/capsule_moving_collider_solver.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "collision/simple_moving_platform.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace velmar {

// Falls under gravity, walks at a set speed while grounded and jumps on request: enough default movement
// for the framework and carrying tests without the game's controller.
class TestWalker : public CharacterControllerBase {
public:
    void DefaultUpdateMovement() override;

    float m_WalkSpeed = 0.0f;
    float m_Gravity = 50.0f;
    float m_JumpSpeed = 12.0f;
    bool m_JumpRequested = false;
    // Called right after this step's move (tests change module applicability "during" the move).
    std::function<void()> m_AfterMove;
};

struct HeroParts {
    SceneObject* object = nullptr;
    ControlledCapsuleCollider* collider = nullptr;
    CapsuleMovingColliderSolver* solver = nullptr;
    AbilityModuleManager* manager = nullptr;
    TestWalker* controller = nullptr;
    CapsuleVolumeIntegrity* integrity = nullptr;
};

struct HeroOptions {
    bool withManager = true;
    bool withSolver = true;
    bool withIntegrity = false;
};

class AbilityRig {
public:
    AbilityRig();
    ~AbilityRig();

    Scene& GetScene() { return engine.GetActiveScene(); }
    SceneObject* AddBox(const std::string& name, Vec3 centre, Vec3 size, Quat rotation = Quat::Identity());
    // A kinematic box moved by a SimpleMovingPlatform.
    SimpleMovingPlatform* AddPlatform(const std::string& name, Vec3 centre, Vec3 size, Vec3 velocity,
                                      float angularSpeed = 0.0f, float travelTime = 0.0f);
    // An inactive template object carrying one module of type T.
    template <class T>
    T* AddModuleTemplate(const std::string& name, int priority) {
        SceneObject* o = GetScene().CreateObject(name + "Template", nullptr, false);
        T* m = o->AddComponent<T>();
        m->m_ModuleName = name;
        m->m_Priority = priority;
        return m;
    }
    // A hero standing with the bottom of its capsule at `feet`.
    HeroParts AddHero(Vec3 feet, const std::vector<AbilityModule*>& templates, HeroOptions options = {});
    void Step(int count = 1);

    Engine engine;
};

// The hero's capsule middle for a capsule whose bottom touches `feet` (default length and radius).
Vec3 HeroMiddleAbove(Vec3 feet);

}  // namespace velmar
