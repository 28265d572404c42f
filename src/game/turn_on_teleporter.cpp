/*
 * When an object tagged "Player" enters, the pad's particles are restarted and its teleportPadOn
 * flag is set; nothing here clears the flag again.
 */
#include "game/turn_on_teleporter.hpp"

#include "game/custom_teleporter.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/render/particle_system.hpp"

namespace velmar {

namespace {
constexpr float kPowerUpLifetime = 3.0f;
}  // namespace

void TurnOnTeleporter::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("Teleporter", Teleporter);
}

void TurnOnTeleporter::OnEntered(SceneObject& other) {
    if (!other.CompareTag("Player")) return;
    SceneObject* pad = Teleporter.Get();
    if (!pad) return;
    if (auto* particles = pad->GetComponent<ParticleSystem>()) {
        // Set before Play so that the burst starts with this lifetime.
        particles->m_Lifetime = kPowerUpLifetime;
        particles->Play();
    }
    // Independent of the particles: a pad without an effect is still switched on.
    if (auto* teleporter = pad->GetComponent<CustomTeleporter>()) teleporter->teleportPadOn = true;
}

void TurnOnTeleporter::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(TurnOnTeleporter);

}  // namespace velmar
