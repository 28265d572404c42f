/*
 * Advances the object's Animator by one fixed step per physics step, and switches itself off with
 * a warning if there is none.
 */
#include "level/animated_mover.hpp"

#include "platform/animation/animator_component.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void AnimatedMover::OnCreate() { m_Animator = GetComponent<Animator>(); }

void AnimatedMover::OnFixedStep() {
    Animator* animator = m_Animator.Get();
    if (!animator) {
        Log::Warning("Animator not found on object");
        SetEnabled(false);
        return;
    }
    AnimationStateMachine& machine = animator->Machine();
    // Copied every step, so a changed m_Speed takes effect at the next one.
    machine.speed = animator->m_Speed;
    machine.Update(GetEngine().GetClock().GetFixedStepF());
    animator->SetEnabled(false);
}

VELMAR_REGISTER_COMPONENT(AnimatedMover);

}  // namespace velmar
