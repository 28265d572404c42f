#pragma once
// The parts of the hero that death, fall and continue switch off and on, in one place.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

// Whether a hazard can kill this object (it is a controlled character).
bool IsKillableHero(const SceneObject& object);
// False while the hero's controlled collider has its collisions switched off (a scripted move).
bool AreHeroCollisionsActive(const SceneObject& hero);
// Input first, then the character controller.
void SetHeroControlEnabled(SceneObject& hero, bool enabled);
void SetHeroCapsuleEnabled(SceneObject& hero, bool enabled);
void PlayHeroDeathAnimation(SceneObject& hero);
// The controlled collider resumes from rest.
void StopHero(SceneObject& hero);
// Places the hero and resets its movement state (velocity, running module, carrying points).
void SpawnHeroAt(SceneObject& hero, Vec3 position);
void PlayHeroRespawnEffect(SceneObject& hero);
// An enemy's "Attack" animation trigger.
void TriggerHazardAttack(SceneObject& hazard);

// What the hero's parts were last set to, while the character, input and physics parts are not part of
// the build; reads "on" for heroes never switched.
bool IsHeroControlEnabled(const SceneObject& hero);
bool IsHeroCapsuleEnabled(const SceneObject& hero);

}  // namespace velmar
