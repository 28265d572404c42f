/*
 * Registers UiMask, whose clipping is done in the UI system's walk.
 */
#include "platform/ui/ui_mask.hpp"

#include "platform/registry.hpp"

namespace velmar {
VELMAR_REGISTER_COMPONENT(UiMask);
}
