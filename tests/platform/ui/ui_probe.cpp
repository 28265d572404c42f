/*
 * Registers the probe and its methods so that listeners can name them.
 */
#include "platform/registry.hpp"
#include "ui_fixture.hpp"

namespace velmar {
VELMAR_REGISTER_COMPONENT(UiProbe);
VELMAR_REGISTER_METHOD(UiProbe, Record);
VELMAR_REGISTER_METHOD(UiProbe, Down);
VELMAR_REGISTER_METHOD(UiProbe, Up);
}  // namespace velmar
