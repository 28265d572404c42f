/*
 * Runs one emitter's list of live particles. Play resets the timers and fires the burst; after
 * that OnFrame calls Simulate, which ages and moves particles, drops dead ones and then emits new
 * ones at the set rate. AppendDraws changes nothing and only turns the current list into draws.
 * Random choices come from a private generator that OnCreate seeds.
 */
#include "platform/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

float ParticleSystem::Random01() {
    // The unsigned arithmetic wraps at 2^32 by design. The top 24 bits are used because they fit a
    // float exactly, which keeps the result below 1.
    m_RandomState = m_RandomState * 1664525u + 1013904223u;
    return static_cast<float>(m_RandomState >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::OnCreate() {
    // Seeding has to come before Play, whose burst already draws random numbers.
    m_RandomState = static_cast<uint32_t>(m_Seed) * 2654435761u + 12345u;
    if (m_PlayOnAwake) Play();
}

// Particles still alive from an earlier play are kept and count towards the limit.
void ParticleSystem::Play() {
    m_Playing = true;
    m_PlayTime = 0.0f;
    m_EmitDebt = 0.0f;
    if (m_Burst > 0) Emit(m_Burst);
}

void ParticleSystem::Stop() { m_Playing = false; }

void ParticleSystem::Clear() { m_Particles.clear(); }

void ParticleSystem::Emit(int count) {
    const SceneObject& o = GetSceneObject();
    const Vec3 dir = (o.GetRotation() * m_Direction).Normalized();
    // Two axes perpendicular to the emission direction, for the cone.
    Vec3 side = Cross(dir, Vec3::Forward());
    // A direction along the forward axis makes the first cross product vanish, so another axis is
    // used.
    if (side.SqrLength() < 1e-6f) side = Cross(dir, Vec3::Right());
    side = side.Normalized();
    const Vec3 side2 = Cross(dir, side);
    // Particles beyond the limit are dropped, not saved for later.
    for (int i = 0; i < count && static_cast<int>(m_Particles.size()) < m_MaxParticles; ++i) {
        // The square root spreads directions evenly over the cone instead of crowding them at its
        // centre.
        const float a = std::sqrt(Random01()) * m_ConeAngle * kDegToRad;
        const float phi = Random01() * 6.2831853f;
        const Vec3 d = dir * std::cos(a) + (side * std::cos(phi) + side2 * std::sin(phi)) * std::sin(a);
        Particle p;
        // In local mode this is an offset from the object, and AppendDraws adds the object's
        // current position.
        p.position = m_WorldSpace ? o.GetPosition() : Vec3{};
        // Speed 2 with variation 0.3 gives 1.4 to 2.6.
        p.velocity = d * (m_StartSpeed * (1.0f + (Random01() * 2.0f - 1.0f) * m_SpeedVariation));
        // The lower bound keeps age / life in AppendDraws from dividing by zero.
        p.life = std::max(m_Lifetime * (0.8f + 0.4f * Random01()), 0.01f);
        p.rotation = Random01() * 360.0f;
        p.spin = (Random01() * 2.0f - 1.0f) * 180.0f;
        m_Particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    for (Particle& p : m_Particles) {
        p.age += dt;
        p.velocity.y -= m_Gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Dead particles go before Emit runs, which frees their places under the limit.
    std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.life; });
    if (!m_Playing) return;
    m_PlayTime += dt;
    if (!m_Looping && m_PlayTime >= m_Duration) {
        m_Playing = false;
        return;
    }
    // Carries the fraction between frames: 20 per second at 60 frames adds 0.33 a frame, so one
    // particle appears about every third frame.
    m_EmitDebt += m_EmissionRate * dt;
    const int n = static_cast<int>(m_EmitDebt);
    m_EmitDebt -= static_cast<float>(n);
    Emit(n);
}

void ParticleSystem::AppendDraws(std::vector<ParticleDraw>& out) const {
    const SceneObject& o = GetSceneObject();
    const Vec3 origin = m_WorldSpace ? Vec3{} : o.GetPosition();
    for (const Particle& p : m_Particles) {
        const float t = Clamp01(p.age / p.life);
        ParticleDraw d;
        d.position = origin + p.position;
        d.size = Lerp(m_StartSize, m_EndSize, t);
        d.rotation = p.rotation;
        d.color = Lerp(m_StartColor, m_EndColor, t);
        out.push_back(d);
    }
}

void ParticleSystem::OnFrame() { Simulate(static_cast<float>(GetEngine().GetClock().GetFrameDelta())); }

void ParticleSystem::Reflect(FieldVisitor& v) {
    v.Field("m_Duration", m_Duration);
    v.Field("m_Looping", m_Looping);
    v.Field("m_PlayOnAwake", m_PlayOnAwake);
    v.Field("m_EmissionRate", m_EmissionRate);
    v.Field("m_Burst", m_Burst);
    v.Field("m_MaxParticles", m_MaxParticles);
    v.Field("m_Lifetime", m_Lifetime);
    v.Field("m_StartSpeed", m_StartSpeed);
    v.Field("m_SpeedVariation", m_SpeedVariation);
    v.Field("m_Direction", m_Direction);
    v.Field("m_ConeAngle", m_ConeAngle);
    v.Field("m_Gravity", m_Gravity);
    v.Field("m_StartSize", m_StartSize);
    v.Field("m_EndSize", m_EndSize);
    v.Field("m_StartColor", m_StartColor);
    v.Field("m_EndColor", m_EndColor);
    v.Field("m_Additive", m_Additive);
    v.Field("m_WorldSpace", m_WorldSpace);
    v.Field("m_Seed", m_Seed);
}

VELMAR_REGISTER_COMPONENT(ParticleSystem);
namespace {
// Callable from animation events and button listeners.
[[maybe_unused]] const bool kParticleMethods =
    ComponentRegistry::Get().RegisterMethod<ParticleSystem>(
        "Play", [](ParticleSystem& p, std::string_view) { p.Play(); }) &&
    ComponentRegistry::Get().RegisterMethod<ParticleSystem>(
        "Stop", [](ParticleSystem& p, std::string_view) { p.Stop(); }) &&
    ComponentRegistry::Get().RegisterMethod<ParticleSystem>(
        "Clear", [](ParticleSystem& p, std::string_view) { p.Clear(); });
}  // namespace

}  // namespace velmar
