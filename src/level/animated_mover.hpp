#pragma once
// Steps its object's own animation in the physics step instead of the frame, so an animated platform moves
// in step with the character's collision. The animator is switched off and advanced only here.
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class Animator;

class AnimatedMover : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnCreate() override;
    void OnFixedStep() override;

    Ref<Animator> m_Animator;
};

}  // namespace velmar
