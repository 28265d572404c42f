/*
 * Registers the component and its two button handlers, whose behaviour comes entirely from
 * UIButtonInputOverride.
 */
#include "input/auto_runner_jump_override.hpp"

#include "platform/registry.hpp"

namespace velmar {

VELMAR_REGISTER_COMPONENT(AutoRunnerJumpOverride);
VELMAR_REGISTER_METHOD(AutoRunnerJumpOverride, GuiButtonDown);
VELMAR_REGISTER_METHOD(AutoRunnerJumpOverride, GuiButtonUp);

}  // namespace velmar
