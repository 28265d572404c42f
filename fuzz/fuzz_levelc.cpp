// Level sources through the level compiler: parse, expand and write the scene JSON. A bad source must be
// refused with a message naming its line, never crash; a source that expands must give a scene that parses.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "levelc/level_source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto level = velmar::levels::ParseLevel(text, "fuzz.lvl", error);
    if (!level) return 0;
    auto expansion = velmar::levels::ExpandLevel(*level, error);
    if (!expansion) return 0;
    // What the compiler writes, the game reads.
    if (!nlohmann::json::accept(expansion->sceneJson)) std::abort();
    return 0;
}
