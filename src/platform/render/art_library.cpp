/*
 * Hands out sprite sheets and texture images by name, making them on first request. Sheet and
 * TextureImage look in their in-memory map first, then go through CachedSheet or CachedTexture,
 * which try the shared m_Cache and call the generator on a miss. Fresh results are encoded into
 * that cache if it is on, and stored in the map that backs the returned pointer. The encode and
 * decode helpers define the cached byte layout and have to change together.
 */
#include "platform/render/art_library.hpp"

#include <algorithm>
#include <optional>

#include "platform/render/prop_art.hpp"

namespace velmar {
namespace {

// "backdrop<world>_<layer>", both single digits.
bool ParseBackdropName(std::string_view name, int& world, int& layer) {
    constexpr std::string_view kPrefix = "backdrop";
    // The prefix has 8 characters, so a valid name has 11: "backdrop2_0" gives world 2 and layer
    // 0. Worlds run from 1 to 3. On false, both outputs keep their old values.
    if (name.size() != kPrefix.size() + 3 || name.substr(0, kPrefix.size()) != kPrefix) return false;
    const char w = name[kPrefix.size()], sep = name[kPrefix.size() + 1], l = name[kPrefix.size() + 2];
    if (w < '1' || w > '3' || sep != '_' || l < '0' || l > '9') return false;
    world = w - '0';
    layer = l - '0';
    return true;
}

void PutImage(ByteWriter& w, const Image& image) {
    w.U32(static_cast<uint32_t>(image.Width()));
    w.U32(static_cast<uint32_t>(image.Height()));
    // Pixels take 4 bytes, so a 2 by 3 image is followed by 24 bytes. An empty image writes its
    // size alone.
    if (!image.Empty()) w.Bytes({image.Data(), static_cast<size_t>(image.Width()) * image.Height() * 4});
}

Image GetImage(ByteReader& r) {
    const uint32_t width = r.U32(), height = r.U32();
    // A damaged size must not ask for gigabytes: the bytes have to be there.
    if (!r.Ok() || width > 16384 || height > 16384 || width == 0 || height == 0) return {};
    Image image(static_cast<int>(width), static_cast<int>(height));
    // Too few bytes give an empty image, which both callers treat as a cache miss.
    if (!r.Bytes(image.Data(), static_cast<size_t>(width) * height * 4)) return {};
    return image;
}

// The bytes carry no field names, so this order is the format and DecodeSheet must read it back
// step for step. The clip count comes before the clips because the reader needs it to know where
// the atlas starts.
std::vector<uint8_t> EncodeSheet(const SpriteSheet& sheet) {
    ByteWriter w;
    w.U32(static_cast<uint32_t>(sheet.cellSize));
    w.U32(static_cast<uint32_t>(sheet.columns));
    w.F32(sheet.pixelsPerUnit);
    w.F32(sheet.pivot.x);
    w.F32(sheet.pivot.y);
    w.U32(static_cast<uint32_t>(sheet.clips.size()));
    for (const SpriteClipInfo& c : sheet.clips) {
        w.Str(c.name);
        w.U32(static_cast<uint32_t>(c.firstFrame));
        w.U32(static_cast<uint32_t>(c.frameCount));
        w.F32(c.framesPerSecond);
        w.U32(c.loop ? 1 : 0);
    }
    PutImage(w, sheet.atlas);
    return w.Take();
}

std::optional<SpriteSheet> DecodeSheet(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    SpriteSheet sheet;
    sheet.cellSize = static_cast<int>(r.U32());
    sheet.columns = static_cast<int>(r.U32());
    sheet.pixelsPerUnit = r.F32();
    sheet.pivot.x = r.F32();
    sheet.pivot.y = r.F32();
    const uint32_t clips = r.U32();
    // Checking the reader in each round stops the loop soon after the data runs out, even if a
    // damaged count claims billions of clips.
    for (uint32_t i = 0; i < clips && r.Ok(); ++i) {
        SpriteClipInfo c;
        c.name = r.Str();
        c.firstFrame = static_cast<int>(r.U32());
        c.frameCount = static_cast<int>(r.U32());
        c.framesPerSecond = r.F32();
        c.loop = r.U32() != 0;
        sheet.clips.push_back(std::move(c));
    }
    sheet.atlas = GetImage(r);
    // Leftover bytes mean that the data does not match this layout, so the whole sheet is rejected
    // and not used in part.
    if (!r.AtEnd() || sheet.atlas.Empty()) return std::nullopt;
    return sheet;
}

// Ignores the name; the parameter is there to fit the generator pointer that CachedSheet takes.
SpriteSheet HeroSheet(std::string_view /*name*/) { return GenerateHeroSpriteSheet(); }
Image Backdrop(std::string_view name) {
    int world = 0, layer = 0;
    // The result can be ignored because TextureImage passes this function on only after the same
    // name has parsed.
    ParseBackdropName(name, world, layer);
    return GenerateBackdropLayer(world, layer);
}
Image LevelTexture(std::string_view name) { return GenerateLevelTexture(name); }

}  // namespace

SpriteSheet ArtLibrary::CachedSheet(std::string_view name, SpriteSheet (*generate)(std::string_view)) {
    // The prefix keeps a sheet and a texture of the same name apart, as both are stored under
    // "art".
    const std::string key = "sheet:" + std::string(name);
    std::optional<SpriteSheet> cached;
    m_Cache.Read("art", key, [&cached](std::span<const uint8_t> bytes) {
        cached = DecodeSheet(bytes);
        // Tells the cache whether the bytes could be used. The outcome is then read from `cached`,
        // which stays empty on a miss as well as on bad data.
        return cached.has_value();
    });
    if (cached) return std::move(*cached);
    SpriteSheet sheet = generate(name);
    // A sheet without an atlas is not written, since DecodeSheet would reject it on the next read.
    if (m_Cache.IsOn() && !sheet.atlas.Empty()) m_Cache.Write("art", key, EncodeSheet(sheet));
    return sheet;
}

Image ArtLibrary::CachedTexture(std::string_view name, Image (*generate)(std::string_view)) {
    const std::string key = "texture:" + std::string(name);
    Image cached;
    m_Cache.Read("art", key, [&cached](std::span<const uint8_t> bytes) {
        ByteReader r(bytes);
        Image image = GetImage(r);
        if (!r.AtEnd() || image.Empty()) return false;
        // Assigned after all checks have passed, so a rejected entry leaves `cached` empty and the
        // image is generated below.
        cached = std::move(image);
        return true;
    });
    if (!cached.Empty()) return cached;
    Image image = generate(name);
    if (m_Cache.IsOn() && !image.Empty()) {
        ByteWriter w;
        PutImage(w, image);
        m_Cache.Write("art", key, w.Data());
    }
    return image;
}

const SpriteSheet* ArtLibrary::Sheet(std::string_view name) {
    auto it = m_Sheets.find(name);
    // The map is searched first, so a sheet put in through AddSheet takes precedence over a
    // generated one of the same name.
    if (it != m_Sheets.end()) return it->second.get();
    if (name == "Hero") {
        AddSheet("Hero", CachedSheet(name, &HeroSheet));
        return m_Sheets.find(name)->second.get();
    }
    if (IsPropSheet(name)) {
        AddSheet(std::string(name), CachedSheet(name, &GeneratePropSpriteSheet));
        return m_Sheets.find(name)->second.get();
    }
    return nullptr;
}

const Image* ArtLibrary::TextureImage(std::string_view name) {
    auto it = m_Textures.find(name);
    if (it != m_Textures.end()) return it->second.get();
    int world = 0, layer = 0;
    if (ParseBackdropName(name, world, layer)) {
        AddTexture(std::string(name), CachedTexture(name, &Backdrop));
        return m_Textures.find(name)->second.get();
    }
    const auto& names = LevelTextureNames();
    // Names outside the list return null before the cache or the generator is touched.
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    AddTexture(std::string(name), CachedTexture(name, &LevelTexture));
    return m_Textures.find(name)->second.get();
}

void ArtLibrary::AddSheet(const std::string& name, SpriteSheet sheet) {
    // Sheets sit behind unique_ptr, so adding other names does not move them and pointers from
    // Sheet stay valid. Adding the same name again destroys the old sheet and leaves earlier
    // pointers to it dangling; AddTexture behaves alike.
    m_Sheets[name] = std::make_unique<SpriteSheet>(std::move(sheet));
}

void ArtLibrary::AddTexture(const std::string& name, Image image) {
    m_Textures[name] = std::make_unique<Image>(std::move(image));
}

}  // namespace velmar
