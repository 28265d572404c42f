/*
 * Equips an engine to run levels from a given input device, with prefs held in a memory store. The
 * track overload sets the clock's step and the random seed, wraps the track in a scripted device
 * and hands over to the other overload.
 */
#include "game/headless_game.hpp"

#include "game/build_list.hpp"
#include "game/game_prefs.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {

void UseHeadlessGame(Engine& engine, std::unique_ptr<InputDevice> device, const std::string& contentDir) {
    UseSceneFiles(engine, {.templateDirectory = contentDir + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    engine.SetBuildList(GameBuildList(contentDir + "/scenes"));
}

void UseHeadlessGame(Engine& engine, InputTrack track, const std::string& contentDir) {
    // Step and seed are read before the track is moved into the device.
    engine.GetClock().SetFixedStep(track.fixedStep);
    engine.GetRandom().Seed(track.seed);
    UseHeadlessGame(engine, std::make_unique<ScriptedInputDevice>(std::move(track)), contentDir);
}

}  // namespace velmar
