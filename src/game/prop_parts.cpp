/*
 * Stateless helpers that finish within the call, except delayed destruction, which hands a
 * coroutine to a component the caller names.
 */
#include "game/prop_parts.hpp"

#include "platform/animation/animator_component.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/render/particle_system.hpp"

namespace velmar {

namespace {
// The Ref is taken by value so the coroutine keeps its own handle across the wait; if the object
// is gone by then, Get() gives null and nothing happens.
Sequence DestroyLater(Ref<SceneObject> object, double seconds) {
    co_await WaitSeconds{seconds};
    if (SceneObject* o = object.Get()) o->Destroy();
}
}  // namespace

Collider* FindCollider(const SceneObject& object, ColliderShape shape, bool solidOnly) {
    for (Collider* c : object.GetComponents<Collider>()) {
        if (c->GetShape() == shape && !(solidOnly && c->IsTrigger())) return c;
    }
    return nullptr;
}

void SetAnimatorTrigger(SceneObject& object, std::string_view trigger) {
    if (auto* animator = object.GetComponent<Animator>()) animator->SetTrigger(trigger);
}

void PlayParticles(SceneObject* object) {
    // A null object gives a null particles pointer, so callers may pass one unchecked.
    if (auto* particles = object ? object->GetComponent<ParticleSystem>() : nullptr) particles->Play();
}

void PlaySound(SceneObject& object) {
    if (auto* sound = object.GetComponent<AudioSource>()) sound->Play();
}

void DestroyAfter(Component& owner, SceneObject& object, double seconds) {
    owner.StartSequence(DestroyLater(Ref<SceneObject>(&object), seconds));
}

}  // namespace velmar
