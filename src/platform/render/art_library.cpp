#include "platform/render/art_library.hpp"

#include <algorithm>

#include "platform/render/prop_art.hpp"

namespace velmar {
namespace {

// "backdrop<world>_<layer>", both single digits.
bool ParseBackdropName(std::string_view name, int& world, int& layer) {
    constexpr std::string_view kPrefix = "backdrop";
    if (name.size() != kPrefix.size() + 3 || name.substr(0, kPrefix.size()) != kPrefix) return false;
    const char w = name[kPrefix.size()], sep = name[kPrefix.size() + 1], l = name[kPrefix.size() + 2];
    if (w < '1' || w > '3' || sep != '_' || l < '0' || l > '9') return false;
    world = w - '0';
    layer = l - '0';
    return true;
}

}  // namespace

const SpriteSheet* ArtLibrary::Sheet(std::string_view name) {
    auto it = m_Sheets.find(name);
    if (it != m_Sheets.end()) return it->second.get();
    if (name == "Hero") {
        AddSheet("Hero", GenerateHeroSpriteSheet());
        return m_Sheets.find(name)->second.get();
    }
    if (IsPropSheet(name)) {
        AddSheet(std::string(name), GeneratePropSpriteSheet(name));
        return m_Sheets.find(name)->second.get();
    }
    return nullptr;
}

const Image* ArtLibrary::TextureImage(std::string_view name) {
    auto it = m_Textures.find(name);
    if (it != m_Textures.end()) return it->second.get();
    int world = 0, layer = 0;
    if (ParseBackdropName(name, world, layer)) {
        AddTexture(std::string(name), GenerateBackdropLayer(world, layer));
        return m_Textures.find(name)->second.get();
    }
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
