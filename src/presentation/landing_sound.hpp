#pragma once
// The thud of the hero's feet when he comes down on the ground: louder the faster he fell, silent for a step
// down a slope or a hop too small to hear.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class AudioSource;
class ControlledCapsuleCollider;

class LandingSound : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnFixedStep() override;

    Ref<ControlledCapsuleCollider> m_Collider;
    Ref<AudioSource> m_Sound;
    // Falling speed (units/s) from which a landing is heard, and from which it is heard at full volume.
    float m_MinImpactSpeed = 6.0f;
    float m_FullImpactSpeed = 30.0f;
    // The volume of the softest landing heard, as a fraction of the full one.
    float m_MinVolume = 0.35f;
    // The sound's volume at full impact.
    float m_Volume = 0.8f;

private:
    bool m_WasGrounded = true;
    Vec2 m_LastVelocity;
};

}  // namespace velmar
