#pragma once
// The parts of the hero that death, fall and continue switch off and on, in one place: its input, its
// character controller, its physics capsule and its controlled collider.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

// Whether a hazard can kill this object: the hero (tagged "Player") with a controlled collider.
bool IsKillableHero(const SceneObject& object);
// False while the hero's controlled collider has its collisions switched off (a scripted move).
bool AreHeroCollisionsActive(const SceneObject& hero);
// Input first, then the character controller.
void SetHeroControlEnabled(SceneObject& hero, bool enabled);
void SetHeroCapsuleEnabled(SceneObject& hero, bool enabled);
bool IsHeroControlEnabled(const SceneObject& hero);
bool IsHeroCapsuleEnabled(const SceneObject& hero);
// The "Death" state on the hero's sprite animator (on its visual, a child object).
void PlayHeroDeathAnimation(SceneObject& hero);
// The respawn particle effect (child 0 of the hero's child 1), when the hero has one.
void PlayHeroRespawnEffect(SceneObject& hero);
// An enemy's "Attack" trigger on the hazard's own animator.
void TriggerHazardAttack(SceneObject& hazard);
// The controlled collider resumes from rest.
void StopHero(SceneObject& hero);
// Places the hero and resets its movement state (velocity, running module, carrying points).
void SpawnHeroAt(SceneObject& hero, Vec3 position);

}  // namespace velmar
