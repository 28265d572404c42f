#pragma once
// A spike trap that cycles on its own for as long as it is active: the trigger "open" on its own animation
// state machine, 1.5 s, the trigger "close", 1.5 s, and again.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class Animator;

class SpikeTrapDemo : public Component {
public:
    Sequence OpenCloseTrap();

    void Reflect(FieldVisitor& v) override;
    void OnLink() override;
    void OnEnable() override;

    // The object's own animation state machine.
    Ref<Animator> spikeTrapAnim;
};

}  // namespace velmar
