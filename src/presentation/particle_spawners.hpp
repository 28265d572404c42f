#pragma once
// Dust and sparks where the hero's movement meets the world: on each jump, while running or sliding down a
// wall fast enough, and where a move hits something hard. Each spawner places its particle system at the
// contact, turns it to face along the contact's normal (the system's local +z; set its emit direction to
// (0, 0, 1)) and emits a burst. They only read the character.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class GroundedCharacterController;
class ParticleSystem;

// Places the system at `point`, facing `direction` (kept when the direction is zero), and emits `count`.
void OrientAndEmit(ParticleSystem& system, Vec3 point, Vec3 direction, int count);

class OnJumpParticleSpawner : public Component {
public:
    // Where the jump leaves from: the ground, a wall the side probes touch, or else the capsule's bottom.
    void SpawnParticles();

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<GroundedCharacterController> m_CharacterController;
    Ref<ControlledCapsuleCollider> m_Collider;
    Ref<ParticleSystem> m_ParticleSystem;
    int m_EmissionCount = 8;

private:
    uint64_t m_Listener = 0;
};

class OnRunParticleSpawner : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnFixedStep() override;

    Ref<ControlledCapsuleCollider> m_Collider;
    // Speeds along the ground (units/s): from the low one on the low count is emitted every step, from the
    // high one the high count.
    float m_LowThreshold = 8.0f;
    float m_HighThreshold = 17.0f;
    Ref<ParticleSystem> m_ParticleSystem;
    int m_LowEmissionCount = 0;
    int m_HighEmissionCount = 1;
};

class OnWallSlideParticleSpawner : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnFixedStep() override;

    Ref<ControlledCapsuleCollider> m_Collider;
    // Speed along the wall (units/s) from which the wall slide emits.
    float m_Threshold = 3.0f;
    Ref<ParticleSystem> m_ParticleSystem;
    int m_EmissionCount = 1;
};

class OnCollisionParticleSpawner : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnFixedStep() override;

    Ref<ControlledCapsuleCollider> m_Collider;
    // In-plane speed lost in one collision (units/s) from which it emits.
    float m_Threshold = 20.0f;
    Ref<ParticleSystem> m_ParticleSystem;
    int m_EmissionCount = 10;
};

}  // namespace velmar
