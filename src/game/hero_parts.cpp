/*
 * Finds the hero's components on the object at each call and switches, queries or drives them,
 * holding no state of its own. An absent part is no error: setters skip it, and queries count it
 * as active, so a hero built without some parts still passes as controllable. HeroCapsule picks
 * the one collider that both capsule functions work on, which keeps the setter and the query in
 * agreement.
 */
#include "game/hero_parts.hpp"

#include "character/character_controller_base.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "input/player_input.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/particle_system.hpp"
#include "presentation/sprite_animator.hpp"

namespace velmar {

namespace {
// The physics capsule that trigger volumes notice: the controlled collider's own body, else a capsule
// collider on the object.
Collider* HeroCapsule(const SceneObject& hero) {
    // A controlled collider without a body does not end the search; it falls through to the
    // object's own colliders.
    if (auto* controlled = hero.GetComponent<ControlledCapsuleCollider>()) {
        if (Collider* body = controlled->GetBodyCollider()) return body;
    }
    // The first capsule found wins, even a disabled one, so a capsule that was switched off can be
    // found again and switched back on.
    for (Collider* c : hero.GetComponents<Collider>()) {
        if (c->GetShape() == ColliderShape::Capsule) return c;
    }
    return nullptr;
}
}  // namespace

bool IsKillableHero(const SceneObject& object) {
    return object.CompareTag("Player") && object.GetComponent<ControlledCollider>() != nullptr;
}

bool AreHeroCollisionsActive(const SceneObject& hero) {
    const ControlledCollider* collider = hero.GetComponent<ControlledCollider>();
    return !collider || collider->AreCollisionsActive();
}

void SetHeroControlEnabled(SceneObject& hero, bool enabled) {
    if (auto* input = hero.GetComponent<PlayerInput>()) input->SetEnabled(enabled);
    if (auto* controller = hero.GetComponent<CharacterControllerBase>()) controller->SetEnabled(enabled);
}

void SetHeroCapsuleEnabled(SceneObject& hero, bool enabled) {
    if (Collider* capsule = HeroCapsule(hero)) capsule->SetEnabled(enabled);
}

bool IsHeroControlEnabled(const SceneObject& hero) {
    const auto* input = hero.GetComponent<PlayerInput>();
    const auto* controller = hero.GetComponent<CharacterControllerBase>();
    // Both parts must be on, so control counts as disabled as soon as either one is off. A hero
    // with neither part reports true.
    return (!input || input->IsEnabled()) && (!controller || controller->IsEnabled());
}

bool IsHeroCapsuleEnabled(const SceneObject& hero) {
    const Collider* capsule = HeroCapsule(hero);
    return !capsule || capsule->IsEnabled();
}

void PlayHeroDeathAnimation(SceneObject& hero) {
    if (auto* animator = hero.GetComponentInChildren<SpriteAnimator>(true)) animator->StartAnimation("Death");
}

void PlayHeroRespawnEffect(SceneObject& hero) {
    SceneObject* holder = hero.GetChild(1);
    // The chain of null tests lets a hero without the second child, its first child or the
    // particle system pass through with no effect.
    SceneObject* effect = holder ? holder->GetChild(0) : nullptr;
    if (auto* particles = effect ? effect->GetComponent<ParticleSystem>() : nullptr) particles->Play();
}

void TriggerHazardAttack(SceneObject& hazard) {
    if (auto* animator = hazard.GetComponent<Animator>()) animator->SetTrigger("Attack");
}

void StopHero(SceneObject& hero) {
    if (auto* collider = hero.GetComponent<ControlledCollider>()) collider->UpdateWithVelocity(Vec2::Zero());
}

void SpawnHeroAt(SceneObject& hero, Vec3 position) {
    // The full reset needs a controller that already has its collider. Without one the object is
    // only moved, and no movement state is reset.
    if (auto* controller = hero.GetComponent<CharacterControllerBase>();
        controller && controller->GetCollider()) {
        controller->SpawnAndResetAtPosition(position);
        return;
    }
    hero.SetPosition(position);
}

}  // namespace velmar
