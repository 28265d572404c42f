#pragma once
// Sprite sheets of the level props drawn as pictures rather than meshes: the thrown knife ("Knife", one
// frame, pointing along +x) and the patrolling enemies ("Boar", "Wolf", facing +x), whose clips are "Walk"
// (looping), "Attack" and "Die" (ending on its back).
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite_sheet.hpp"

namespace velmar {

const std::vector<std::string>& PropSheetNames();
bool IsPropSheet(std::string_view name);
// The sheet of that name; an empty sheet (no clips) for other names.
SpriteSheet GeneratePropSpriteSheet(std::string_view name);

}  // namespace velmar
