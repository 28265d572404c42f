#pragma once
// A small headless world for the level props: scene files and templates from content/, a pad the test
// holds, and the silent audio device with the game's clips, so "is playing" can be asked. Scenes are given
// as the JSON of their objects.
#include <memory>
#include <string>
#include <string_view>

#include "flow_fixture.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace velmar::test {

// A floor whose top is at y = 0 from x = -40 to 40.
inline constexpr const char* kPropFloor =
    R"({"id": "floor", "name": "Ground", "position": [0, -1, 0], "scale": [80, 2, 4], "colliders": [{"shape": "box"}]})";
// A stand-in for the hero where only its tag and its volume matter: a kinematic capsule tagged "Player".
std::string Walker(const std::string& id, Vec3 at, const std::string& tag = "Player");

class PropWorld {
public:
    PropWorld();
    // Loads a scene of these objects (comma-separated JSON objects); false, with the loader's message
    // recorded as a test failure, when it does not load.
    bool Load(const std::string& objects);

    // Frames at 60 Hz.
    void Frames(int n);
    void Seconds(double s);
    // Moves an object and runs two frames, so a physics step reports the volumes it now touches.
    void Put(SceneObject& o, Vec3 at);

    SceneObject& Object(std::string_view name);
    SceneObject* Find(std::string_view name);
    template <class T>
    T& On(std::string_view name) {
        T* c = Object(name).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(name));
        return *c;
    }
    bool IsSoundPlaying(std::string_view name) { return On<AudioSource>(name).IsPlaying(); }

    Engine engine;
    TestPad* pad = nullptr;
};

}  // namespace velmar::test
