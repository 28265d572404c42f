/*
 * Keeps 32 layer names in one table, seeded on first use, and turns names into indices and indices
 * into mask bits. Lookups and renames share that table, so a rename shows in the next lookup.
 */
#include "platform/layers.hpp"

#include <array>

namespace velmar {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        // Ladders and nets: the climbing modules search this layer.
        n[8] = "Climbable";
        // The trigger volumes of ropes: the zipline module searches this layer.
        n[9] = "Zipline";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& n = Names();
    for (int i = 0; i < 32; ++i) {
        // Two layers may share a name, as SetName does not refuse duplicates; the lowest index
        // then wins.
        if (n[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask = 0;
    // An unknown name gives -1, for which Mask returns 0: "Water" plus an unknown name gives 1 <<
    // 4 = 16.
    for (std::string_view n : names) mask |= Mask(NameToLayer(n));
    return mask;
}

}  // namespace velmar
