#pragma once
// The UI's own sprites, drawn at start-up where we have no art: rating stars, page dots, a lock, arrows,
// a pause sign, a check mark, a round button, a circle and a panel. Shapes are white unless their colour
// is their meaning (the stars), so an image's colour tints them. Names start with "ui/".
#include <string>
#include <vector>

#include "platform/render/image.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

class SpriteTable;

struct UiSpriteCell {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the atlas, from its top-left
};

inline constexpr int kUiAtlasSize = 256;
const std::vector<UiSpriteCell>& UiSpriteCells();
Image GenerateUiSpriteAtlas();
// Adds (or replaces) every cell as a sprite of `atlas`; kNoTexture gives names and natural sizes only.
void AddUiSprites(SpriteTable& table, TextureId atlas);

}  // namespace velmar
