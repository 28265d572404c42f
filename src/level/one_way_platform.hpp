#pragma once
// A solid platform that colliders pass from below and, on request, from above. Its trigger volume (on this
// object: normally the space under and inside the platform) switches collision between the platform's solid
// collider and whoever is inside off, and back on when they leave; the drop-down and climbing modules switch
// it off for the hero standing on top. While anyone passes, the solid collider's object is on the
// "Ignore Raycast" layer, so the character's probes (which never see that layer) do not find it either:
// per-pair ignores act on the simulation only, never on queries.
//
// An ignored collider that is destroyed or disabled inside the volume never leaves it: such entries are
// dropped on every change and every step (a disabled one gets its collision back first), so a knife, an
// enemy or the hero dying in the volume cannot leave the platform passable for everyone.
#include <vector>

#include "level/level_start_event.hpp"
#include "platform/component.hpp"
#include "platform/physics/physics_world.hpp"

namespace velmar {

class OneWayPlatform : public Component {
public:
    // Collision with a_Collider off. Nothing for a missing collider or one already ignored.
    void DisableForObject(Collider* a_Collider);
    // Collision with a_Collider back on. Nothing for a missing collider or one not ignored.
    void EnableForObject(Collider* a_Collider);
    bool IsIgnoringCollider(const Collider* a_Collider) const;
    // Level start: collision back on for everyone, the list emptied, the start layer back.
    void ResetStart();

    void Reflect(FieldVisitor& v) override;
    // Before the characters move, so their probes see the platform as the pruned list leaves it.
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnLink() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFixedStep() override;
    void OnTriggerEnter(Collider& a_Other) override;
    void OnTriggerExit(Collider& a_Other) override;

    // Level data: the platform's solid collider.
    ColliderRef m_PlatformCollider;
    // Colliders for which collision with the platform is off, in the order they were added.
    std::vector<ColliderRef> m_IgnoredColliders;

private:
    // Drops destroyed and disabled colliders (restoring the pair for the disabled ones); the start layer
    // comes back once nobody is left.
    void DropGoneColliders();
    void SetPlatformLayer(int a_Layer);
    void RestoreLayerIfNobodyPasses();

    // The solid collider's layer when the platform was linked, restored when nobody passes any more.
    int m_StartLayer = kDefaultLayer;
    LevelStartEvent::ListenerId m_LevelStartListener = 0;
};

}  // namespace velmar
