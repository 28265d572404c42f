#pragma once
// The hero's part of the --report summary: its pose, velocity, ground contact, sprite state and running
// module at the end of the run, and a 64-bit hash folded over every fixed step of the hero's position,
// velocity and running module (in that order), so two runs can be compared bit for bit.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/run_report.hpp"

namespace velmar {

class CharacterControllerBase;

inline constexpr uint64_t kStateHashSeed = 0xcbf29ce484222325ull;  // FNV-1a offset basis

class HeroRunReporter : public RunReporter {
public:
    // Folds one step's hero state into a running FNV-1a hash (the float bits, then the module name).
    static uint64_t HashStep(uint64_t a_Hash, Vec3 a_Position, Vec2 a_Velocity,
                             std::string_view a_RunningModule);

    void Fill(RunReport& report) const override;
    // Runs at the end of every fixed step, after the characters and the physics notifications.
    void OnNotify(Engine& engine) override;
    void OnSceneLoaded(Engine& engine, Scene& scene) override;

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

    Ref<CharacterControllerBase> m_Hero;
    Engine* m_Engine = nullptr;
    uint64_t m_Hash = kStateHashSeed;
    uint64_t m_HashedSteps = 0;
    bool m_KeepTrace = false;
    std::string m_Trace;
};

}  // namespace velmar
