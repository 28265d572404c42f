#pragma once
// The jump button of an auto-runner level: an on-screen button that drives a button input exactly as
// UIButtonInputOverride does (GuiButtonDown, GuiButtonUp), kept as its own type for the runner's controls.
#include "input/ui_button_input_override.hpp"

namespace velmar {

class AutoRunnerJumpOverride : public UIButtonInputOverride {};

}  // namespace velmar
