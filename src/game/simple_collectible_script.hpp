#pragma once
// A collectible: it spins in place and, when the hero touches it, plays its sound, vanishes and runs one
// scripted level event (a rock falls, fires die down, a tree falls, a floating platform moves, a gate opens;
// some also open a trap door and switch a corner of the world on or off). It is collected once; whatever
// the event acts on that the level data leaves out is skipped, and the rest still happens.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class ParticleSystem;
class Rigidbody;

enum class CollectibleTypes : int32_t {
    NoType = 0,
    Type1 = 1,
    Type2 = 2,
    Type3 = 3,
    Type4 = 4,
    Type5 = 5,
    Type6 = 6
};
std::span<const std::string_view> EnumNames(CollectibleTypes);

class SimpleCollectibleScript : public Component {
public:
    // The collect event.
    void Collect();
    // What a trigger enter does, given the entering collider's object.
    void OnEntered(SceneObject& other);
    bool IsCollected() const { return m_Collected; }

    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    CollectibleTypes CollectibleType = CollectibleTypes::NoType;
    bool rotate = false;
    // Degrees per second about the world vertical axis.
    float rotationSpeed = 0.0f;
    // A clip name; must be set for collectEffect to be spawned.
    std::string collectSound;
    Ref<Rigidbody> rock;
    std::vector<Ref<SceneObject>> fireParticles;
    // Template of the effect spawned where the collectible was.
    Ref<SceneObject> collectEffect;
    Ref<SceneObject> shajara;
    Ref<SceneObject> gate;
    Ref<ParticleSystem> gateParticle;
    Ref<SceneObject> worldTurnPoint;
    Ref<SceneObject> floatie;
    Ref<SceneObject> trapDoor;

private:
    void RunAction();
    void RemoveRock();
    void PutOutFires();
    void FellTree();
    void MoveFloatie();
    void OpenGate();
    void OpenTrapDoor();
    void SetWorldTurnPointActive(bool active);

    bool m_Collected = false;
};

}  // namespace velmar
