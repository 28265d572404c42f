#pragma once
// A debug label over the character with the name of the running ability module ("Default" when none runs),
// kept upright whatever the character's turn. The hero template has it switched off; test courses switch it
// on.
#include "platform/component.hpp"

namespace velmar {

class AbilityModuleManager;
class TextLabel;

class MovementStateText : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnFixedStep() override;
    void OnLateFrame() override;

    Ref<AbilityModuleManager> m_AbilityModuleManager;
    Ref<TextLabel> m_TextMesh;
};

}  // namespace velmar
