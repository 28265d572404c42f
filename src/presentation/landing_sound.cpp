/*
 * Watches a collider at every fixed step and plays a sound on the change from airborne to
 * grounded. The volume comes from the falling speed remembered from the step before, so the two
 * remembered values are refreshed last, after the test has used them.
 */
#include "presentation/landing_sound.hpp"

#include <algorithm>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/registry.hpp"

namespace velmar {

void LandingSound::Reflect(FieldVisitor& v) {
    v.Field("m_Collider", m_Collider);
    v.Field("m_Sound", m_Sound);
    v.Field("m_MinImpactSpeed", m_MinImpactSpeed);
    v.Field("m_FullImpactSpeed", m_FullImpactSpeed);
    v.Field("m_MinVolume", m_MinVolume);
    v.Field("m_Volume", m_Volume);
}

void LandingSound::OnFixedStep() {
    ControlledCapsuleCollider* collider = m_Collider.Get();
    if (!collider) return;
    const bool grounded = collider->IsGrounded();
    // The landing step's own velocity has already lost its fall to the ground: the step before tells.
    const float impact = -m_LastVelocity.y;
    if (grounded && !m_WasGrounded && impact >= m_MinImpactSpeed) {
        if (AudioSource* sound = m_Sound.Get()) {
            // The floor keeps the division valid when both speeds are equal. With the defaults, an
            // impact of 18 gives t = 12 / 24 = 0.5 and a volume of 0.8 * (0.35 + 0.65 * 0.5) =
            // 0.54.
            const float span = std::max(m_FullImpactSpeed - m_MinImpactSpeed, 1e-3f);
            const float t = Clamp01((impact - m_MinImpactSpeed) / span);
            sound->SetVolume(m_Volume * (m_MinVolume + (1.0f - m_MinVolume) * t));
            sound->Play();
        }
    }
    m_WasGrounded = grounded;
    m_LastVelocity = collider->GetVelocity();
}

VELMAR_REGISTER_COMPONENT(LandingSound);

}  // namespace velmar
