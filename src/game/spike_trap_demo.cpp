#include "game/spike_trap_demo.hpp"

#include "platform/animation/animator_component.hpp"
#include "platform/registry.hpp"

namespace velmar {

namespace {
constexpr double kUpTime = 1.5;
constexpr double kDownTime = 1.5;
}  // namespace

void SpikeTrapDemo::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("spikeTrapAnim", spikeTrapAnim);
}

void SpikeTrapDemo::OnLink() {
    if (!spikeTrapAnim) spikeTrapAnim = GetComponent<Animator>();
}

// Started on every enabling, not only at creation: deactivating the object ends its sequences, and a trap
// switched on again must cycle again.
void SpikeTrapDemo::OnEnable() {
    StopAllSequences();
    StartSequence(OpenCloseTrap());
}

Sequence SpikeTrapDemo::OpenCloseTrap() {
    for (;;) {
        if (Animator* animator = spikeTrapAnim.Get()) animator->SetTrigger("open");
        co_await WaitSeconds{kUpTime};
        if (Animator* animator = spikeTrapAnim.Get()) animator->SetTrigger("close");
        co_await WaitSeconds{kDownTime};
    }
}

VELMAR_REGISTER_COMPONENT(SpikeTrapDemo);

}  // namespace velmar
