#pragma once
// The game's version, kept with every stored run: a run recorded by another version may not replay the same.
#include <string_view>

namespace velmar {

std::string_view GameVersion();

}  // namespace velmar
