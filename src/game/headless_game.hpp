#pragma once
// The game as the tools and tests run its real levels headless: scenes from files, prefs in memory, the
// given input, the UI, local adverts and the game's build list. Sound, rendering and anything else a caller
// needs are added after.
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_track.hpp"

namespace velmar {

// `contentDir` holds `templates/` and `scenes/`. Seed and fixed step are the caller's.
void UseHeadlessGame(Engine& engine, std::unique_ptr<InputDevice> device, const std::string& contentDir);
// The same, replaying `track` with its own seed and fixed step.
void UseHeadlessGame(Engine& engine, InputTrack track, const std::string& contentDir);

}  // namespace velmar
