#pragma once
// Named sprites for UI images: a texture (often an atlas shared by many sprites), the sprite's corner in
// it and its natural size in pixels. The game fills it at start-up; headless tests may add sprites without
// textures so that sizes and names still work.
#include <map>
#include <string>
#include <string_view>

#include "platform/math.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

struct UiSprite {
    TextureId texture = kNoTexture;
    UvRect uv;
    Vec2 size{0.0f, 0.0f};  // natural size in pixels
};

class SpriteTable {
public:
    void Add(std::string name, const UiSprite& sprite) { m_Sprites[std::move(name)] = sprite; }
    // Sprites cut from one atlas by pixel rectangles (x, y from the atlas's top-left).
    void AddFromAtlas(std::string name, TextureId atlas, int atlasWidth, int atlasHeight, int x, int y,
                      int width, int height);
    const UiSprite* Find(std::string_view name) const;
    size_t Count() const { return m_Sprites.size(); }

private:
    std::map<std::string, UiSprite, std::less<>> m_Sprites;
};

}  // namespace velmar
