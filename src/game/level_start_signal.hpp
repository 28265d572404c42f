#pragma once
// The level's start signal: the player's first move or jump input arms off the stopwatch
// (TimeManager::startTimer). It keeps watching, so after a continue the next input starts it again.
#include "platform/component.hpp"

namespace velmar {

class PlayerInput;

class LevelStartSignal : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    // After the input latch, before the controller may consume the jump press.
    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    // An empty reference becomes the input on the same object.
    void OnLink() override;
    void OnFixedStep() override;

    Ref<PlayerInput> m_PlayerInput;
};

}  // namespace velmar
