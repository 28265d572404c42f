#pragma once
// The hero's knife throw. It sits on a child of the hero, next to the hero's visual (its parent's child 0 has
// a child 0 that carries the hero's SpriteAnimator). A press of the hero's "Fire" button element, or a call
// to throwing() from an on-screen button, plays the "Throw" state, spawns a knife from the template at the
// facing source and plays the throw sound.
#include <string>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class ButtonInput;
class PlayerInput;

class Throwable : public Component {
public:
    static Ref<Throwable> throwable;

    // Throws one knife. Each part the level data leaves out is skipped: without a template (or a character
    // to throw from) no knife is spawned.
    void throwing();
    // Restarts the throw sound.
    void throwSound();
    // The knife the last throw spawned, or missing.
    SceneObject* GetLastKnife() const { return m_LastKnife.Get(); }

    void Reflect(FieldVisitor& v) override;
    void OnLink() override;
    void OnFirstStep() override;
    void OnFixedStep() override;
    void OnDestroy() override;

    // Parent of the spawned knives (the scene root when missing).
    Ref<SceneObject> throwableParent;
    // The knife template (carries Knife).
    Ref<SceneObject> Template;
    // The spawn point and the facing source: its local x scale gives the throw's direction. On our hero this
    // is the sprite anchor, which mirrors with his facing while the hero object itself never does.
    Ref<SceneObject> character;
    // Its child 0 carries the throw sound.
    Ref<SceneObject> throwSounds;
    // The hero's button element that throws, on the PlayerInput of this object's parent.
    std::string fireButton = "Fire";

private:
    Ref<PlayerInput> m_Input;
    Ref<ButtonInput> m_Fire;
    Ref<SceneObject> m_LastKnife;
};

}  // namespace velmar
