#pragma once
// What the level props (knives, traps, pads, collectibles) reach on the objects they act on, each part
// looked up afresh and skipped when the level data does not provide it.
#include <string_view>

#include "platform/component.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene.hpp"

namespace velmar {

// The first enabled or disabled collider of that shape on the object; with `solidOnly`, triggers are passed
// over (a trap door's leaf, not the volume that notices the hero).
Collider* FindCollider(const SceneObject& object, ColliderShape shape, bool solidOnly = false);
// Sets a trigger on the object's own animation state machine, when it has one.
void SetAnimatorTrigger(SceneObject& object, std::string_view trigger);
// Plays the particle effect on the object, when it has one.
void PlayParticles(SceneObject* object);
// Plays the object's own audio source, when it has one.
void PlaySound(SceneObject& object);
// Destroys the object after a delay of scaled time, by a sequence that `owner` runs (and that dies with it).
void DestroyAfter(Component& owner, SceneObject& object, double seconds);

}  // namespace velmar
