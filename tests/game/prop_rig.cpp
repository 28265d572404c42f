/*
 * Builds a small world for prop tests: the constructor installs scene loading, a test pad and
 * silent audio, then Load wraps the given objects in a temporary scene file and opens it. Time
 * advances only through Frames, which the other stepping helpers call.
 */
#include "prop_rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/log.hpp"
#include "platform/scene_file.hpp"

namespace velmar::test {

std::string Walker(const std::string& id, Vec3 at, const std::string& tag) {
    // Output past 511 characters is cut, which would leave broken JSON, so ids and tags must stay
    // short and need no escaping.
    char text[512];
    std::snprintf(
        text, sizeof text,
        R"({"id": "%s", "name": "%s", "tag": "%s", "position": [%g, %g, %g],)"
        R"( "colliders": [{"shape": "capsule", "radius": 0.25, "height": 2, "body": "kinematic"}]})",
        id.c_str(), id.c_str(), tag.c_str(), at.x, at.y, at.z);
    return text;
}

PropWorld::PropWorld() {
    Log::SetEchoToStderr(false);
    Log::Clear();
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    auto device = std::make_unique<TestPad>();
    pad = device.get();
    engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    // Static, so the clips are synthesized once per process and reused by later worlds.
    static const std::vector<AudioClip> clips = SynthesizeDefaultClips(8000);
    std::unique_ptr<AudioDevice> audio = AudioDevice::Create(/*silent=*/true);
    for (const AudioClip& clip : clips) audio->AddClip(clip);
    engine.AddService<AudioService>(std::make_unique<AudioService>(std::move(audio)));
}

bool PropWorld::Load(const std::string& objects) {
    const std::string path = testing::TempDir() + "props_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // loader reads it.
    std::ofstream(path) << R"({"name": "props", "objects": [)" << objects << "]}";
    const bool loaded = engine.LoadSceneFile(path);
    std::remove(path.c_str());
    if (!loaded) ADD_FAILURE() << (Log::Lines().empty() ? "no scene" : Log::Lines().back().text);
    return loaded;
}

void PropWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine.RunFrame(1.0 / 60.0);
        pad->EndFrame();
    }
}

// Rounds to the nearest frame: 0.33 s is 19.8 frames and runs 20, where a plain cast would run 19.
void PropWorld::Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

void PropWorld::Put(SceneObject& o, Vec3 at) {
    o.SetPosition(at);
    Frames(2);
}

SceneObject* PropWorld::Find(std::string_view name) { return engine.GetActiveScene().FindObject(name); }

// Throws rather than returning null, so a misspelt name ends the test with a message.
SceneObject& PropWorld::Object(std::string_view name) {
    SceneObject* o = Find(name);
    if (!o) throw std::runtime_error("no object " + std::string(name));
    return *o;
}

}  // namespace velmar::test
