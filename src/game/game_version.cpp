/*
 * Returns the VELMAR_VERSION set by the build, or "dev" without one.
 */
#include "game/game_version.hpp"

#ifndef VELMAR_VERSION
#define VELMAR_VERSION "dev"
#endif

namespace velmar {

std::string_view GameVersion() { return VELMAR_VERSION; }

}  // namespace velmar
