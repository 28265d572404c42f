#pragma once
// A service that sees every step's latched values of the player inputs, right after their latch and before
// any reader consumes a press (the game's run recorder keeps each level attempt's input track with it).
#include "platform/engine.hpp"

namespace velmar {

class PlayerInput;

class InputLatchObserver : public EngineService {
public:
    virtual void OnInputLatched(PlayerInput& input) = 0;
};

}  // namespace velmar
