#pragma once
// Named art assets for scene data to refer to: sprite sheets ("Hero") and level textures ("grass"). Each
// engine owns one (Engine::Art()); an asset is generated when it is first asked for and kept as long as the
// engine. The controllers that play the sheets are animation's (ControllerLibrary), so the renderer never
// depends on animation.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/content_cache.hpp"
#include "platform/render/procedural_art.hpp"

namespace velmar {

class ArtLibrary {
public:
    // Null for unknown names.
    const SpriteSheet* Sheet(std::string_view name);
    // A level texture by name (see LevelTextureNames()) or a world's backdrop layer ("backdrop2_1"); null for
    // unknown names.
    const Image* TextureImage(std::string_view name);

    // Art from elsewhere (files, tests) replaces or adds to the generated set.
    void AddSheet(const std::string& name, SpriteSheet sheet);
    void AddTexture(const std::string& name, Image image);

    // Generated assets are read from this cache when it holds this build's, and stored in it when made
    // (the hero's sheet takes about 90 ms to draw). Off by default.
    void UseCache(ContentCache cache) { m_Cache = std::move(cache); }

private:
    // The generated asset through the cache.
    SpriteSheet CachedSheet(std::string_view name, SpriteSheet (*generate)(std::string_view));
    Image CachedTexture(std::string_view name, Image (*generate)(std::string_view));

    ContentCache m_Cache;
    std::map<std::string, std::unique_ptr<SpriteSheet>, std::less<>> m_Sheets;
    std::map<std::string, std::unique_ptr<Image>, std::less<>> m_Textures;
};

}  // namespace velmar
