#pragma once
// State machines for sprite sheets: one state per sheet clip, named `prefix` + clip name.
#include <memory>
#include <string_view>

#include "platform/animation/animator.hpp"
#include "platform/render/sprite_sheet.hpp"

namespace velmar {

std::shared_ptr<AnimatorController> MakeSpriteController(const SpriteSheet& sheet,
                                                         std::string_view prefix = "");
// The hero's sound events: footsteps ("runSound") where a foot lands in "Run", "Sprint" and "WallRun",
// "slideSound" through a slide, a wall slide or a ride ("Slide", "WallSlide", "Zipline", "Skateline"; once
// per cycle, so a sound that is not playing starts), "deathSound" when "Death" starts.
void AddHeroSoundEvents(AnimatorController& controller, std::string_view prefix = "");

}  // namespace velmar
