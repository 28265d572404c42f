#include "game/scene_loader.hpp"

#include <charconv>
#include <string>

#include "game/flow_text.hpp"
#include "game/game_prefs.hpp"
#include "game/transition_cover.hpp"
#include "game/ui_bridge.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {

Ref<SceneLoader> SceneLoader::sceneLoader;
VELMAR_CLASS_WIDE_FIELD(SceneLoader::sceneLoader);

bool LoadSceneNow(Engine& engine, int index) {
    Scene& active = engine.GetActiveScene();
    if (index < 0 && active.GetBuildIndex() < 0 && !active.GetFilePath().empty()) {
        return engine.LoadSceneFile(active.GetFilePath());
    }
    return engine.LoadScene(index);
}

void SceneLoader::Reflect(FieldVisitor& v) {
    v.Field("transition", transition);
    v.Field("transitionDuration", transitionDuration);
    v.Field("Tips", Tips);
    v.Field("TipsImages", TipsImages);
    v.Field("tipsText", tipsText);
}

void SceneLoader::OnCreate() {
    sceneLoader = this;
    PrefsStore* prefs = FindPrefs(GetEngine());
    int index = prefs && prefs->HasKey("tipindex") ? prefs->GetInt("tipindex") : 0;
    std::string text;
    if (prefs && prefs->HasKey("tip")) {
        text = prefs->GetString("tip");
    } else if (!Tips.empty()) {
        text = Tips[0];
    }
    // A stored index that no longer fits the tip list (fewer tips than when it was stored) shows tip 0.
    if (index < 0 || static_cast<size_t>(index) >= Tips.size()) {
        index = 0;
        text = Tips.empty() ? std::string() : Tips[0];
    }
    if (Tips.empty()) {
        Log::Info("the tip index is none (no tips)");
        return;
    }
    ShowTip(index, text);
    Log::Info("the tip index is" + std::to_string(index));
}

void SceneLoader::OnDestroy() {
    if (sceneLoader == this) sceneLoader.Reset();
}

void SceneLoader::ShowTip(int index, const std::string& text) {
    m_ShownTip = text;
    SetObjectText(tipsText.Get(), text);
    // Pictures are optional per tip: a list shorter than the tips shows none for the others.
    if (index >= 0 && static_cast<size_t>(index) < TipsImages.size()) {
        if (SceneObject* picture = TipsImages[static_cast<size_t>(index)].Get()) {
            picture->SetActive(true);
            m_ShownTipIndex = index;
        }
    }
}

bool SceneLoader::LoadNextScene(int index) {
    if (IsTransitionPending(GetEngine())) {
        Log::Info("Scene load " + std::to_string(index) + " ignored: another scene load is pending");
        return false;
    }
    m_LoadPending = true;
    StartSequence(LoadScene(index));
    if (!Tips.empty()) {
        const int a = GetEngine().GetRandom().Range(0, static_cast<int>(Tips.size()));
        const std::string& tip = Tips[static_cast<size_t>(a)];
        if (PrefsStore* prefs = FindPrefs(GetEngine())) {
            prefs->SetString("tip", tip);
            prefs->SetInt("tipindex", a);
        }
        ShowTip(a, tip);
    }
    return true;
}

Sequence SceneLoader::LoadScene(int index) {
    Engine& engine = GetEngine();
    Log::Info(std::to_string(engine.GetActiveScene().GetBuildIndex()));
    if (SceneObject* screen = transition.Get()) {
        screen->SetActive(true);
        if (auto* cover = screen->GetComponent<TransitionCover>()) cover->Play();
    }
    co_await WaitRealtime{transitionDuration};
    engine.GetClock().SetTimeScale(1.0f);
    Log::Info(FloatText(engine.GetClock().GetTimeScale()));
    if (LoadSceneNow(engine, index)) {
        // A load that works replaces this scene (and ends this sequence) at the end of this frame.
        co_await NextFrame{};
    }
    // Still here: the load was refused (the engine logged why). Uncover the scene and take new requests.
    m_LoadPending = false;
    if (SceneObject* screen = transition.Get()) screen->SetActive(false);
}

bool SceneLoader::RequestSceneLoad(Engine& engine, int index) {
    SceneLoader* loader = sceneLoader.Get();
    if (loader && &loader->GetScene() == &engine.GetActiveScene()) return loader->LoadNextScene(index);
    if (IsTransitionPending(engine)) {
        Log::Info("Scene load " + std::to_string(index) + " ignored: another scene load is pending");
        return false;
    }
    engine.GetClock().SetTimeScale(1.0f);
    return LoadSceneNow(engine, index);
}

bool SceneLoader::IsTransitionPending(Engine& engine) {
    SceneLoader* loader = sceneLoader.Get();
    return (loader && loader->m_LoadPending) || engine.IsSceneLoadPending();
}

VELMAR_REGISTER_COMPONENT(SceneLoader);
// Buttons pass the build index as their argument.
namespace {
[[maybe_unused]] const bool velmar_method_SceneLoader_LoadNextScene =
    ComponentRegistry::Get().RegisterMethod<SceneLoader>(
        "LoadNextScene", [](SceneLoader& c, std::string_view arg) {
            int index = 0;
            const auto result = std::from_chars(arg.data(), arg.data() + arg.size(), index);
            if (result.ec != std::errc() || result.ptr != arg.data() + arg.size()) {
                Log::Error("SceneLoader.LoadNextScene needs a build index as its argument, got \"" +
                           std::string(arg) + "\"");
                return;
            }
            c.LoadNextScene(index);
        });
}  // namespace
VELMAR_REGISTER_COMPONENT(RestartScene);

}  // namespace velmar
