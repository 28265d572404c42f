/*
 * Turns pixel rectangles of an atlas into named sprites with 0 to 1 texture coordinates, and finds
 * sprites by name.
 */
#include "platform/ui/sprite_table.hpp"

#include "platform/log.hpp"

namespace velmar {

void SpriteTable::AddFromAtlas(std::string name, TextureId atlas, int atlasWidth, int atlasHeight, int x,
                               int y, int width, int height) {
    // Runs before the divisions below, so a zero atlas size never reaches them. A rectangle ending
    // exactly on the atlas edge passes.
    if (atlasWidth <= 0 || atlasHeight <= 0 || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + width > atlasWidth || y + height > atlasHeight) {
        Log::Error("Sprite \"" + name + "\": rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
                   std::to_string(width) + "x" + std::to_string(height) + " does not fit its atlas of " +
                   std::to_string(atlasWidth) + "x" + std::to_string(atlasHeight));
        return;
    }
    const float w = static_cast<float>(atlasWidth), h = static_cast<float>(atlasHeight);
    UiSprite s;
    s.texture = atlas;
    // The cell 24x24 at 228,132 of a 256 atlas gives u 0.890625 to 0.984375.
    s.uv = {static_cast<float>(x) / w, static_cast<float>(y) / h, static_cast<float>(x + width) / w,
            static_cast<float>(y + height) / h};
    s.size = {static_cast<float>(width), static_cast<float>(height)};
    Add(std::move(name), s);
}

const UiSprite* SpriteTable::Find(std::string_view name) const {
    auto it = m_Sprites.find(name);
    // A map keeps its nodes in place, so the pointer survives later additions.
    return it == m_Sprites.end() ? nullptr : &it->second;
}

}  // namespace velmar
