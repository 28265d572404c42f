/*
 * Turns values into log text through fixed stack buffers, so the returned strings own their
 * characters.
 */
#include "game/flow_text.hpp"

#include <charconv>
#include <cstdio>

namespace velmar {

std::string FloatText(float value) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string must be built from the begin and end
    // pointers, not from the buffer alone.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

std::string Vec3Text(Vec3 v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return buffer;
}

std::string QuatText(Quat q) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "(%.5f, %.5f, %.5f, %.5f)", static_cast<double>(q.x),
                  static_cast<double>(q.y), static_cast<double>(q.z), static_cast<double>(q.w));
    return buffer;
}

}  // namespace velmar
