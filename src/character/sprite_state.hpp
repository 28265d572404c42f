#pragma once
// The name of an animation state, as controllers and modules report it ("Idle", "Run", "JumpSide", ...).
#include <string>

namespace velmar {

using SpriteState = std::string;

}  // namespace velmar
