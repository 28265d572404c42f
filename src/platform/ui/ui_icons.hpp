#pragma once
// The menu's link icons, drawn at start-up where we have no art: a camera for the photo page, an "f" for the
// social page, a chat face for the community server, a play button for the video channel, a globe for the
// web site and a shopping bag for the store. Each carries its own colours (tint them white). Names start
// with "ui/icon_".
#include <vector>

#include "platform/render/image.hpp"
#include "platform/render/render_types.hpp"
#include "platform/ui/ui_sprites.hpp"

namespace velmar {

class SpriteTable;

inline constexpr int kUiIconAtlasSize = 256;
const std::vector<UiSpriteCell>& UiIconCells();
Image GenerateUiIconAtlas();
// Adds (or replaces) every icon as a sprite of `atlas`; kNoTexture gives names and natural sizes only.
void AddUiIcons(SpriteTable& table, TextureId atlas);

}  // namespace velmar
