#include "platform/render/art_library.hpp"

#include <algorithm>

namespace velmar {

const SpriteSheet* ArtLibrary::Sheet(std::string_view name) {
    auto it = m_Sheets.find(name);
    if (it != m_Sheets.end()) return it->second.get();
    if (name == "Hero") {
        AddSheet("Hero", GenerateHeroSpriteSheet());
        return m_Sheets.find(name)->second.get();
    }
    return nullptr;
}

const Image* ArtLibrary::TextureImage(std::string_view name) {
    auto it = m_Textures.find(name);
    if (it != m_Textures.end()) return it->second.get();
    const auto& names = LevelTextureNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    AddTexture(std::string(name), GenerateLevelTexture(name));
    return m_Textures.find(name)->second.get();
}

void ArtLibrary::AddSheet(const std::string& name, SpriteSheet sheet) {
    m_Sheets[name] = std::make_unique<SpriteSheet>(std::move(sheet));
}

void ArtLibrary::AddTexture(const std::string& name, Image image) {
    m_Textures[name] = std::make_unique<Image>(std::move(image));
}

}  // namespace velmar
