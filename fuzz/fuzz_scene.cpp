// Scene files with templates: the input is a scene, optionally followed by "\n---\n" and a template that the
// scene can place as {"template": "fz"}. A scene that loads is run for a few steps, so its hooks, physics
// and colliders see what the loader let through. A bad file must be refused with a message, never crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "game/game_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

const std::filesystem::path& TemplateDir() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("velmar-fuzz-templates-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        for (const auto& e : std::filesystem::directory_iterator(VELMAR_CONTENT_DIR "/templates"))
            std::filesystem::copy_file(e.path(), d / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        return d;
    }();
    return dir;
}

std::string g_Scene;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    Log::SetEchoToStderr(false);
    Log::Clear();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find("\n---\n");
    g_Scene = std::string(input.substr(0, cut));
    {
        std::ofstream t(TemplateDir() / "fz.json", std::ios::binary | std::ios::trunc);
        if (cut != std::string_view::npos) t << input.substr(cut + 5);
    }
    Engine engine;
    engine.SetSceneFileLoader([](Engine& e, const std::string& path, int index, std::string& error) {
        return ReadSceneText(e, g_Scene, path, index, error, {.templateDirectory = TemplateDir().string()});
    });
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UseUi(engine);
    if (engine.LoadSceneFile("fuzz.json")) {
        for (int i = 0; i < 4; ++i) engine.RunFrame(1.0 / 30.0);
    }
    return 0;
}
