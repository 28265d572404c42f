#pragma once
// The on-screen controls of a level: shown once the player has touched the screen or pressed the mouse
// (also in an earlier scene), hidden until then and as soon as a key or a game controller is used (and
// shown again by the next touch). Auto-runner levels (a scene
// with an AutoRunnerInputOverride) show the runner's set instead of the arrows and buttons. Hiding hands
// every input the controls took back to the device, so the keyboard or controller steers at once.
#include "input/player_input.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class SceneObject;

class TouchControls : public Component {
public:
    bool IsShown() const { return m_Shown; }
    // The set this level shows.
    SceneObject* GetControls() const;

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    // Every rendered frame, also while the game is paused.
    void OnFrame() override;

    // Level data: the hero's input, the arrows and buttons of ordinary levels, the auto-runner's buttons and
    // the flyer's arrows.
    Ref<PlayerInput> m_PlayerInput;
    Ref<SceneObject> m_PlayControls;
    Ref<SceneObject> m_RunnerControls;
    Ref<SceneObject> m_FlyControls;

private:
    bool WantShown() const;
    void Show(bool shown);

    Ref<SceneObject> m_Controls;
    bool m_Shown = false;
};

}  // namespace velmar
