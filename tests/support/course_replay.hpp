/*
 * Takes the fixed step, the random seed and the input from one track, so that a run can follow the
 * recorded one step for step. The constructor does all the setup, adding the services before it
 * loads the scene. If the track cannot be read it stops early, with `loaded` still false and no
 * scene loaded. After that a test runs frames with FrameDied for as long as TrackRunning holds.
 */
#pragma once
// A test course replayed from its recorded route, headless, as the game runs it: the course's scene file
// from content/scenes, its track from content/tracks, and the services a level needs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "game/game_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar::test {

// A file that cannot be opened gives an empty string, not an error.
inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CourseReplay {
public:
    explicit CourseReplay(const std::string& name) {
        Log::SetEchoToStderr(false);
        Log::Clear();
        const std::string content = VELMAR_CONTENT_DIR;
        std::string error;
        std::optional<InputTrack> track = ReadTrack(content + "/tracks/course_" + name + ".track", &error);
        EXPECT_TRUE(track) << error;
        if (!track) return;
        UseSceneFiles(engine, {.templateDirectory = content + "/templates"});
        engine.GetClock().SetFixedStep(track->fixedStep);
        engine.GetRandom().Seed(track->seed);
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
        // Read before the track is moved into the input device below.
        endStep = track->EndStep();
        engine.AddService<InputService>(
            std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(std::move(*track))));
        UseUi(engine);
        engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        engine.SetBuildList(
            {{"menu", content + "/scenes/menu.json"}, {"results", content + "/scenes/results.json"}});
        loaded = engine.LoadSceneFile(content + "/scenes/course_" + name + ".json");
        EXPECT_TRUE(loaded);
    }
    // The end step itself is included: with endStep 100 this holds at step 100 and stops at 101.
    bool TrackRunning() const { return static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep; }
    // A frame, and whether the game paused for a death.
    bool FrameDied() {
        engine.RunFrame(1.0 / 60.0);
        // Any pause that sets the time scale to exactly zero counts as a death here.
        return engine.GetClock().GetTimeScale() == 0.0f;
    }

    Engine engine;
    int64_t endStep = 0;
    bool loaded = false;
};

}  // namespace velmar::test
