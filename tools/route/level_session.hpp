#pragma once
// A level (or a test course's scene file) loaded headless in an engine with the game's services, as the
// route replays in the tests see it: in-memory progress, local adverts, the UI, and the given input device.
// The route player and the level bot drive their runs through it.
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"

namespace velmar::route {

class LevelSession {
public:
    // Sets up the engine with `device` as its input; nothing is loaded yet.
    explicit LevelSession(std::unique_ptr<InputDevice> device, unsigned long long seed = 1);

    // Level N (1..24) as the level selection starts it (its progress key stored first), or a scene file.
    // False, with `error` naming the scene, when it does not load.
    bool LoadLevel(int level, std::string& error);
    bool LoadSceneFile(const std::string& path, std::string& error);

    Engine& GetEngine() { return m_Engine; }
    // The scene's name ("level04", "course_walls").
    std::string SceneName() { return m_Engine.GetActiveScene().GetName(); }

private:
    Engine m_Engine;
};

}  // namespace velmar::route
