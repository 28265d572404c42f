#include "game/hero_parts.hpp"

#include "platform/component.hpp"

namespace velmar {

namespace {
// Carries the switched state on the hero until the input, controller and collider components exist.
class HeroSwitches : public Component {
public:
    bool control = true;
    bool capsule = true;
};

HeroSwitches& Switches(SceneObject& hero) {
    HeroSwitches* s = hero.GetComponent<HeroSwitches>();
    return s ? *s : *hero.AddComponent<HeroSwitches>();
}
}  // namespace

bool IsKillableHero(const SceneObject& object) { return object.CompareTag("Player"); }
bool AreHeroCollisionsActive(const SceneObject& /*hero*/) { return true; }
void SetHeroControlEnabled(SceneObject& hero, bool enabled) { Switches(hero).control = enabled; }
void SetHeroCapsuleEnabled(SceneObject& hero, bool enabled) { Switches(hero).capsule = enabled; }
void PlayHeroDeathAnimation(SceneObject& /*hero*/) {}
void StopHero(SceneObject& /*hero*/) {}
void SpawnHeroAt(SceneObject& hero, Vec3 position) { hero.SetPosition(position); }
void PlayHeroRespawnEffect(SceneObject& /*hero*/) {}
void TriggerHazardAttack(SceneObject& /*hazard*/) {}

bool IsHeroControlEnabled(const SceneObject& hero) {
    const HeroSwitches* s = hero.GetComponent<HeroSwitches>();
    return !s || s->control;
}
bool IsHeroCapsuleEnabled(const SceneObject& hero) {
    const HeroSwitches* s = hero.GetComponent<HeroSwitches>();
    return !s || s->capsule;
}

}  // namespace velmar
