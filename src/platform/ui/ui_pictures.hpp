#pragma once
// The UI's illustrations, drawn at start-up where we have no art: one picture per loading tip ("art/tip0" ..
// "art/tip7", in the order of the level plan's tips) and the opening story's pieces ("art/story_field",
// "art/story_cube", "art/story_hero", "art/story_burst"). The hero in them is the game's own figure.
#include <vector>

#include "platform/render/image.hpp"
#include "platform/render/render_types.hpp"
#include "platform/ui/ui_sprites.hpp"

namespace velmar {

class SpriteTable;

inline constexpr int kUiPictureAtlasSize = 1024;
const std::vector<UiSpriteCell>& UiPictureCells();
Image GenerateUiPictureAtlas();
// Adds (or replaces) every picture as a sprite of `atlas`; kNoTexture gives names and natural sizes only.
void AddUiPictures(SpriteTable& table, TextureId atlas);

}  // namespace velmar
