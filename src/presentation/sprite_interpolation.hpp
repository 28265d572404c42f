#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace velmar {

// How a visual is placed between physics steps.
enum class SpriteInterpolation : int32_t { None = 0, Interpolate = 1, Extrapolate = 2 };
std::span<const std::string_view> EnumNames(SpriteInterpolation);

}  // namespace velmar
