#pragma once
// A simple particle emitter: particles start at the object, fly out in a cone around its local
// direction, fall with gravity, and fade and resize over their life. Simulated per frame in scaled time,
// with its own random sequence so effects never disturb the game's seeded random numbers.
#include <cstdint>
#include <vector>

#include "platform/component.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

class ParticleSystem : public Component {
public:
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return m_Playing; }
    bool IsAlive() const { return m_Playing || !m_Particles.empty(); }
    int ParticleCount() const { return static_cast<int>(m_Particles.size()); }
    // Advances the simulation (the engine calls this every frame with the scaled frame time).
    void Simulate(float dt);
    void AppendDraws(std::vector<ParticleDraw>& out) const;

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override { Stop(); }

    float m_Duration = 1.0f;  // seconds of emission per play, when not looping
    bool m_Looping = true;
    bool m_PlayOnAwake = true;
    float m_EmissionRate = 20.0f;  // particles per second
    int m_Burst = 0;               // particles emitted at once when playing starts
    int m_MaxParticles = 200;
    float m_Lifetime = 1.0f;
    float m_StartSpeed = 2.0f;
    float m_SpeedVariation = 0.3f;       // fraction
    Vec3 m_Direction{0.0f, 1.0f, 0.0f};  // local
    float m_ConeAngle = 25.0f;           // degrees around the direction
    float m_Gravity = 0.0f;              // units per second squared, downwards
    float m_StartSize = 0.25f;
    float m_EndSize = 0.1f;
    Color m_StartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_EndColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool m_Additive = false;
    bool m_WorldSpace = true;  // particles stay where they were emitted when the object moves
    int m_Seed = 1;

private:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
        float life = 1.0f;
        float rotation = 0.0f;
        float spin = 0.0f;
    };
    float Random01();

    std::vector<Particle> m_Particles;
    bool m_Playing = false;
    float m_PlayTime = 0.0f;
    float m_EmitDebt = 0.0f;
    uint32_t m_RandomState = 1;
};

}  // namespace velmar
