#pragma once
// The hero's part of the --report summary: its pose, velocity, ground contact, sprite state and running
// module at the end of the run, and a 64-bit state hash folded over every fixed step, so two runs can be
// compared bit for bit. Each step folds the hero's position, velocity and running module (in that order),
// then every other moving object of the scene: the pose (position, rotation) of each object driven by a
// level mover (a component of the movers' phase: movers, moving platforms, rotators, the world turner), then
// the pose and velocity of each rigid body, in creation order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/run_report.hpp"

namespace velmar {

class CharacterControllerBase;
class Rigidbody;
class SceneObject;

inline constexpr uint64_t kStateHashSeed = 0xcbf29ce484222325ull;  // FNV-1a offset basis

class CapsuleVolumeIntegrity;

// The hero as the last step left it, for a per-step trace. The strings keep their room between steps.
struct HeroStepState {
    Vec3 position;
    Vec2 velocity;
    Quat rotation;
    bool grounded = false;
    bool squished = false;
    std::string spriteState;
    std::string runningModule;
    // The object the hero stands on; empty when not grounded.
    std::string groundObject;
};

class HeroRunReporter : public RunReporter {
public:
    // Folds one step's hero state into a running FNV-1a hash (the float bits, then the module name).
    static uint64_t HashStep(uint64_t a_Hash, Vec3 a_Position, Vec2 a_Velocity,
                             std::string_view a_RunningModule);
    // Folds a moving object's pose (the float bits of the position, then of the rotation).
    static uint64_t HashPose(uint64_t a_Hash, Vec3 a_Position, Quat a_Rotation);

    void Fill(RunReport& report) const override;
    // Runs at the end of every fixed step, after the characters and the physics notifications.
    void OnNotify(Engine& engine) override;
    void OnSceneLoaded(Engine& engine, Scene& scene) override;

    // The hero of the last step; false when the scene has none.
    bool DescribeHero(HeroStepState& o_State) const;

    // Steps hashed so far and the hash (kStateHashSeed before the first).
    uint64_t GetHashedSteps() const { return m_HashedSteps; }
    uint64_t GetHash() const { return m_Hash; }

    // Keeps one line per hashed step ("STEP HASH X Y Z VX VY MODULE", floats exact), so that two runs that
    // end on different hashes can be compared for the first step where they part.
    void KeepTrace(bool keep) { m_KeepTrace = keep; }
    const std::string& GetTrace() const { return m_Trace; }

private:
    // The character tagged "Player", else the first character controller of the scene.
    static CharacterControllerBase* FindHeroIn(const Scene& scene);
    CharacterControllerBase* FindHero(Engine& engine);
    // The scene's moving objects, found again when objects were created since the last look (a spawn).
    void GatherMovingObjects(Engine& engine, const SceneObject* hero);
    uint64_t HashMovingObjects(uint64_t hash) const;

    std::vector<Ref<SceneObject>> m_Movers;
    std::vector<Ref<Rigidbody>> m_Bodies;
    uint64_t m_GatheredAtCreation = UINT64_MAX;

    Ref<CharacterControllerBase> m_Hero;
    Ref<CapsuleVolumeIntegrity> m_HeroIntegrity;
    Engine* m_Engine = nullptr;
    uint64_t m_Hash = kStateHashSeed;
    uint64_t m_HashedSteps = 0;
    bool m_KeepTrace = false;
    std::string m_Trace;
};

}  // namespace velmar
