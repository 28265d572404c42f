#pragma once
// The component a PlayerInput drives (the character controller). Declared here so that the input does not
// depend on the character code that calls it back for its named inputs.
#include "platform/component.hpp"

namespace velmar {

class PlayerInput;

class PlayerInputTarget : public Component {
public:
    // Binds the input; the controller looks up the elements it needs ("Move", "Jump").
    virtual void SetPlayerInput(PlayerInput* a_PlayerInput) = 0;
};

}  // namespace velmar
