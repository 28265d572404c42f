#pragma once
// State machines for sprite sheets: one state per sheet clip, named `prefix` + clip name.
#include <memory>
#include <string_view>

#include "platform/animation/animator.hpp"
#include "platform/render/sprite_sheet.hpp"

namespace velmar {

std::shared_ptr<AnimatorController> MakeSpriteController(const SpriteSheet& sheet,
                                                         std::string_view prefix = "");
// The hero's sound events: footsteps ("runSound") where a foot lands in "Run" and "Sprint", "slideSound"
// when a slide or ride starts, "deathSound" when "Death" starts.
void AddHeroSoundEvents(AnimatorController& controller, std::string_view prefix = "");

}  // namespace velmar
