#pragma once
// Makes a level an auto-runner: when the level starts, the named direction input (the hero's "Move") is
// held at a constant direction for the rest of the level, so the hero runs by himself, for example (1, 0)
// to the right. The input normalises the value; (0, 0) holds the hero still.
#include <string>

#include "input/player_input.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class AutoRunnerInputOverride : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFirstStep() override;

    // Level data.
    Ref<PlayerInput> m_PlayerInput;
    std::string m_InputOverrideName;
    Vec2 m_Direction;

private:
    Ref<DirectionInput> m_Input;
};

}  // namespace velmar
