/*
 * Changes scenes one at a time, behind a transition screen with a tip. RequestSceneLoad uses the
 * active scene's loader if there is one and otherwise loads directly. LoadNextScene marks the load
 * pending, starts the LoadScene sequence and stores a tip in the prefs, where the next loader's
 * OnCreate finds it. LoadScene waits, resets the time scale and calls LoadSceneNow; if the scene
 * survives that, it clears the mark and opens the error panel.
 */
#include "game/scene_loader.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "game/flow_text.hpp"
#include "game/game_prefs.hpp"
#include "game/progress.hpp"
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
    // All three must hold to reload the file; a negative index asked for from a scene of the build
    // list goes on to the engine's LoadScene.
    if (index < 0 && active.GetBuildIndex() < 0 && !active.GetFilePath().empty()) {
        return engine.LoadSceneFile(active.GetFilePath());
    }
    return engine.LoadScene(index);
}

void SceneLoader::Reflect(FieldVisitor& v) {
    v.Field("transition", transition);
    v.Field("transitionDuration", transitionDuration);
    v.Field("Tips", Tips);
    v.Field("TipsFromLevel", TipsFromLevel);
    v.Field("TipsImages", TipsImages);
    v.Field("tipsText", tipsText);
    v.Field("loadErrorPanel", loadErrorPanel);
    v.Field("loadErrorTitle", loadErrorTitle);
    v.Field("loadErrorText", loadErrorText);
}

void SceneLoader::OnCreate() {
    sceneLoader = this;
    PrefsStore* prefs = FindPrefs(GetEngine());
    int index = prefs && prefs->HasKey("tipindex") ? prefs->GetInt("tipindex") : 0;
    std::string text;
    // The stored text wins over this scene's own list, so the words stay the same across the
    // change of scene; the index then serves to find the picture.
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
    // Leaves the entry alone when another loader has already put itself there.
    if (sceneLoader == this) sceneLoader.Reset();
}

void SceneLoader::ShowTip(int index, const std::string& text) {
    m_ShownTip = text;
    SetObjectText(tipsText.Get(), text);
    // Pictures are optional per tip: a list shorter than the tips shows none for the others.
    if (index >= 0 && static_cast<size_t>(index) < TipsImages.size()) {
        if (SceneObject* picture = TipsImages[static_cast<size_t>(index)].Get()) {
            picture->SetActive(true);
            // Set only once a picture was found, so it stays -1 until the first one is shown.
            m_ShownTipIndex = index;
        }
    }
}

bool SceneLoader::LoadNextScene(int index) {
    if (IsTransitionPending(GetEngine())) {
        Log::Info("Scene load " + std::to_string(index) + " ignored: another scene load is pending");
        return false;
    }
    // Set before the sequence starts, so a second request during the wait is turned away by the
    // check above.
    m_LoadPending = true;
    StartSequence(LoadScene(index));
    if (!Tips.empty()) {
        // Never empty here, because EligibleTips falls back to the whole list and Tips has
        // entries; the draw below relies on that.
        const std::vector<int> eligible = EligibleTips(index);
        const int a = eligible[static_cast<size_t>(
            GetEngine().GetRandom().Range(0, static_cast<int>(eligible.size())))];
        const std::string& tip = Tips[static_cast<size_t>(a)];
        if (PrefsStore* prefs = FindPrefs(GetEngine())) {
            prefs->SetString("tip", tip);
            prefs->SetInt("tipindex", a);
        }
        ShowTip(a, tip);
    }
    return true;
}

std::vector<int> SceneLoader::EligibleTips(int index) const {
    // The highest level reached: the one unlocked last, the one being played, or the one being loaded.
    int reached = std::max(index, kFirstLevelBuildIndex);
    if (const PrefsStore* prefs = FindPrefs(GetEngine())) {
        reached = std::max({reached, ReadMaxLevel(*prefs), ReadLevelAt(*prefs)});
    }
    // Level numbers lie one below build indices: a highest index of 6 is level 5, so a tip from
    // level 5 is in and one from level 6 is out. The clamp keeps the result a real level.
    const int level = std::clamp(reached - 1, 1, kLevelCount);
    std::vector<int> eligible;
    for (size_t i = 0; i < Tips.size(); ++i) {
        if (i >= TipsFromLevel.size() || TipsFromLevel[i] <= level) eligible.push_back(static_cast<int>(i));
    }
    // A list that leaves nothing (every tip for later levels) shows them all rather than none.
    if (eligible.empty()) {
        for (size_t i = 0; i < Tips.size(); ++i) eligible.push_back(static_cast<int>(i));
    }
    return eligible;
}

Sequence SceneLoader::LoadScene(int index) {
    Engine& engine = GetEngine();
    Log::Info(std::to_string(engine.GetActiveScene().GetBuildIndex()));
    if (SceneObject* screen = transition.Get()) {
        screen->SetActive(true);
        if (auto* cover = screen->GetComponent<TransitionCover>()) cover->Play();
    }
    // Real time, because a request can come while the time scale is 0 and scaled time stands
    // still.
    co_await WaitRealtime{transitionDuration};
    // Back to normal speed before the load, so that neither the next scene nor, after a refused
    // load, this one is left standing still.
    engine.GetClock().SetTimeScale(1.0f);
    Log::Info(FloatText(engine.GetClock().GetTimeScale()));
    if (LoadSceneNow(engine, index)) {
        // A load that works replaces this scene (and ends this sequence) at the end of this frame.
        co_await NextFrame{};
    }
    // Still here: the load was refused (the engine logged why). Uncover the scene, say why on the screen and
    // take new requests: the scene left running stays usable.
    m_LoadPending = false;
    if (SceneObject* screen = transition.Get()) screen->SetActive(false);
    ShowLoadError(index);
}

// Names the target as the player knows it: index 2 reads "Level 1" and index 5 "Level 4", while a
// negative index keeps the plain "The scene -1".
void SceneLoader::ShowLoadError(int index) {
    SceneObject* panel = loadErrorPanel.Get();
    if (!panel) return;
    std::string what = "The scene " + std::to_string(index);
    if (index == 0) what = "The menu";
    if (index == 1) what = "The results";
    if (index >= 2) what = "Level " + std::to_string(index - 1);
    SetObjectText(loadErrorTitle.Get(), what + " could not be opened");
    const std::string& why = GetEngine().GetLastLoadError();
    SetObjectText(loadErrorText.Get(), why.empty() ? std::string("The scene file could not be read.") : why);
    panel->SetActive(true);
}

void SceneLoader::DismissLoadError() {
    if (SceneObject* panel = loadErrorPanel.Get()) panel->SetActive(false);
}

bool SceneLoader::IsShowingLoadError() const {
    const SceneObject* panel = loadErrorPanel.Get();
    return panel && panel->IsActiveInHierarchy();
}

bool SceneLoader::RequestSceneLoad(Engine& engine, int index) {
    SceneLoader* loader = sceneLoader.Get();
    // The class-wide entry counts only if its loader belongs to the active scene. Otherwise the
    // load goes straight to the engine, without cover, tip or error panel.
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
    // The loader's mark covers the wait before the engine hears of the load; the engine's own
    // state covers queued loads, including those made without a loader.
    return (loader && loader->m_LoadPending) || engine.IsSceneLoadPending();
}

VELMAR_REGISTER_COMPONENT(SceneLoader);
VELMAR_REGISTER_METHOD(SceneLoader, DismissLoadError);
// Buttons pass the build index as their argument.
namespace {
// Registered by hand because the argument arrives as text and must become an int. The whole text
// has to be a number: "3" loads scene 3, while an empty text, "3a", " 3" or a number too large for
// int is logged and loads nothing.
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
