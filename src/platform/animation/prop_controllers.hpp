#pragma once
// Named controllers of the level props, for an Animator's m_Controller:
//   "TrapDoor"  "Closed" (default); the trigger "open" swings the door down about its hinge (the object's
//               origin) to "Open", "close" swings it back up through "Closing".
//   "SpikeTrap" "Down" (default); "open" raises the spikes ("Rising"), "close" sinks them ("Sinking"),
//   through
//               the object's AnimatedOffset (offset 1 is down).
//   "Tree"      "Standing" (default); "fall" topples it a quarter turn to the right about its origin.
//   "Floatie"   "Waiting" (default); "move" carries it along its AnimatedOffset in a second (the Animator's
//               speed makes that longer or shorter).
//   "Boar", "Wolf"  the sheet's clips: "Walk" (default); "Attack" lunges and walks on; "Die" rolls it over.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/animation/animator.hpp"
#include "platform/render/sprite_sheet.hpp"

namespace velmar {

using SheetLookup = std::function<const SpriteSheet*(std::string_view)>;

// Null for other names (and for an enemy whose sheet the lookup does not have).
std::shared_ptr<AnimatorController> MakePropController(std::string_view name, const SheetLookup& sheets);

}  // namespace velmar
