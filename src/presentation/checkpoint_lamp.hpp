#pragma once
// The lamp on a checkpoint's post: dim until the hero first reaches the checkpoint, then bright, with a burst
// of sparks and a chime. It sits on the checkpoint's trigger beside `spawners` and only shows what happened;
// moving the respawn point stays the checkpoint's own business.
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

class AudioSource;
class MeshRenderer;
class ParticleSystem;

class CheckpointLamp : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnTriggerEnter(Collider& other) override;
    // Lights the lamp (once; later calls change nothing).
    void Light();
    bool IsLit() const { return m_Lit; }

    Ref<MeshRenderer> m_Lamp;  // recoloured when lit
    Color m_LitColor{1.0f, 0.86f, 0.35f, 1.0f};
    float m_LitEmission = 1.0f;  // 1: drawn at full brightness whatever the light
    Ref<ParticleSystem> m_Sparks;
    Ref<AudioSource> m_Chime;

private:
    bool m_Lit = false;
};

}  // namespace velmar
