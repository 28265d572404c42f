#pragma once
// The layer name table: 32 layers, some named by the engine, others by the game.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmar {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;

class Layers {
public:
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or an index outside 0..31.
    static std::string_view LayerToName(int layer);
    // Names a layer; returns false for an index outside 0..31.
    static bool SetName(int layer, std::string name);
    static LayerMask Mask(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
    // Mask of the named layers; unknown names are left out.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace velmar
