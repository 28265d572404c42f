#pragma once
// How game-flow log lines write numbers: floats in their shortest exact form ("90", "42.25"), booleans as
// "True"/"False", positions as "(x, y, z)" with two decimals.
#include <string>

#include "platform/math.hpp"

namespace velmar {

std::string FloatText(float value);
const char* BoolText(bool value);
std::string Vec3Text(Vec3 v);
std::string QuatText(Quat q);

}  // namespace velmar
