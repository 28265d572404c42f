#pragma once
// Every change of scene goes through the scene's SceneLoader: it covers the screen, shows a tip (chosen at
// random and remembered in the prefs so the next scene's loader shows the same one), waits in real time and
// then loads the target. One load at a time: a request made while one is pending is ignored.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class SceneLoader : public Component {
public:
    // The loader of the current scene (missing in scenes without one).
    static Ref<SceneLoader> sceneLoader;

    // Goes to the scene with this build index. Returns false when ignored because a load is pending.
    bool LoadNextScene(int index);
    bool IsLoadPending() const { return m_LoadPending; }

    // Loads through the scene's loader, or directly (still one at a time) when the scene has none.
    static bool RequestSceneLoad(Engine& engine, int index);
    // A scene load is on its way (a transition runs or the engine has a load queued).
    static bool IsTransitionPending(Engine& engine);

    // Hides the panel that said why a scene could not be loaded (its button calls this).
    void DismissLoadError();
    bool IsShowingLoadError() const;

    // What the tip text shows, and the tip picture index shown (-1: none).
    const std::string& GetShownTip() const { return m_ShownTip; }
    int GetShownTipIndex() const { return m_ShownTipIndex; }

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

    // The transition screen: activated, with its TransitionCover played, when a transition starts.
    Ref<SceneObject> transition;
    // Seconds of real time between the start of the transition and the load.
    float transitionDuration = 2.0f;
    std::vector<std::string> Tips;
    // The first level each tip is about (its move is taught there): a tip shows only once the player has
    // reached that level. Tips beyond this list, and 0, show from the start.
    std::vector<int> TipsFromLevel;
    // One picture per tip, inactive in the scene file.
    std::vector<Ref<SceneObject>> TipsImages;
    Ref<SceneObject> tipsText;
    // Shown, over the scene that stays, when a load fails: a title naming the scene and the reason.
    Ref<SceneObject> loadErrorPanel;
    Ref<SceneObject> loadErrorTitle;
    Ref<SceneObject> loadErrorText;

private:
    void ShowLoadError(int index);
    // The tips the player may see on the way to scene `index`.
    std::vector<int> EligibleTips(int index) const;
    Sequence LoadScene(int index);
    void ShowTip(int index, const std::string& text);

    bool m_LoadPending = false;
    std::string m_ShownTip;
    int m_ShownTipIndex = -1;
};

// Marks a scene object; no behaviour.
class RestartScene : public Component {};

// Loads the scene with build index `index`. A scene loaded from a file outside the build list (a test
// course) has index -1; asking for -1 while such a scene is active reloads its file.
bool LoadSceneNow(Engine& engine, int index);

}  // namespace velmar
