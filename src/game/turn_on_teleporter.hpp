#pragma once
// A switch volume that powers a teleporter pad up when the hero enters it, with a burst of the pad's effect.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class TurnOnTeleporter : public Component {
public:
    // What a trigger enter does, given the entering collider's object.
    void OnEntered(SceneObject& other);

    void Reflect(FieldVisitor& v) override;
    void OnTriggerEnter(Collider& other) override;

    // The pad it powers (a CustomTeleporter with a particle effect).
    Ref<SceneObject> Teleporter;
};

}  // namespace velmar
