/*
 * Lights the lamp when an object tagged Player enters the trigger. The tag test hands over to
 * Light, whose m_Lit latch keeps later entries from replaying the sparks and chime.
 */
#include "presentation/checkpoint_lamp.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {

void CheckpointLamp::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Lamp", m_Lamp);
    v.Field("m_LitColor", m_LitColor);
    v.Field("m_LitEmission", m_LitEmission);
    v.Field("m_Sparks", m_Sparks);
    v.Field("m_Chime", m_Chime);
}

void CheckpointLamp::OnTriggerEnter(Collider& other) {
    // The same test the checkpoint makes: only the hero takes it.
    if (other.GetSceneObject().CompareTag("Player")) Light();
}

void CheckpointLamp::Light() {
    if (m_Lit) return;
    // Set before the refs are looked at, so a checkpoint with none of them linked still counts as
    // lit.
    m_Lit = true;
    // An unset ref skips only its own effect.
    if (MeshRenderer* lamp = m_Lamp.Get()) {
        lamp->m_Color = m_LitColor;
        lamp->m_Emission = m_LitEmission;
    }
    if (ParticleSystem* sparks = m_Sparks.Get()) sparks->Play();
    if (AudioSource* chime = m_Chime.Get()) chime->Play();
}

VELMAR_REGISTER_COMPONENT(CheckpointLamp);

}  // namespace velmar
