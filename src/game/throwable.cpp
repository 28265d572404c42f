/*
 * OnLink finds the parent's PlayerInput and its fire button, OnFixedStep polls that button, and
 * throwing does the work for both the button and direct calls. Animation, knife and sound are
 * independent, so a missing piece of one doesn't stop the others.
 */
#include "game/throwable.hpp"

#include "game/knife.hpp"
#include "input/player_input.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "presentation/sprite_animator.hpp"

namespace velmar {

// Shared by all instances: the last one to run OnFirstStep holds it.
Ref<Throwable> Throwable::throwable;
VELMAR_CLASS_WIDE_FIELD(Throwable::throwable);

namespace {
// The knife leaves the hand this far above the facing source (the hero's feet).
constexpr Vec3 kSpawnOffset{0.0f, 1.0f, 0.0f};
}  // namespace

void Throwable::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("throwableParent", throwableParent);
    v.Field("Template", Template);
    v.Field("character", character);
    v.Field("throwSounds", throwSounds);
    v.Field("fireButton", fireButton);
}

void Throwable::OnLink() {
    SceneObject* hero = GetSceneObject().GetParent();
    PlayerInput* input = hero ? hero->GetComponent<PlayerInput>() : nullptr;
    m_Input = input;
    // Looked up once, so changing fireButton after linking has no effect.
    if (input && !fireButton.empty()) m_Fire = input->GetButton(fireButton);
}

void Throwable::OnFirstStep() {
    throwable = this;
    // Without these a throw does nothing visible; say so once, when the level starts.
    const std::string& name = GetSceneObject().GetName();
    if (!Template) Log::Error("Throwable on \"" + name + "\": Template is not set");
    if (!character) Log::Error("Throwable on \"" + name + "\": character is not set");
}

void Throwable::OnDestroy() {
    // Cleared only if it still refers to this instance; otherwise destroying an older one would
    // wipe out a newer one's entry.
    if (throwable == this) throwable.Reset();
}

void Throwable::OnFixedStep() {
    const PlayerInput* input = m_Input.Get();
    ButtonInput* fire = m_Fire.Get();
    // A disabled input (the hero is dead) keeps its last latched values: they must not throw again.
    if (!input || !fire || !input->IsActiveAndEnabled()) return;
    if (fire->m_WasJustPressed) throwing();
}

void Throwable::throwing() {
    SceneObject* hero = GetSceneObject().GetParent();
    SceneObject* hook = hero ? hero->GetChild(0) : nullptr;
    SceneObject* visual = hook ? hook->GetChild(0) : nullptr;
    if (auto* animator = visual ? visual->GetComponent<SpriteAnimator>() : nullptr)
        animator->StartAnimation("Throw");

    SceneObject* source = character.Get();
    SceneObject* knife = nullptr;
    if (const SceneObject* original = Template.Get(); original && source) {
        // The offset is added along world axes and isn't turned with the source: a source at (2,
        // 0, 5) spawns the knife at (2, 1, 5).
        knife = GetScene().Instantiate(*original, source->GetPosition() + kSpawnOffset, source->GetRotation(),
                                       throwableParent.Get());
    }
    throwSound();
    // The sound has already played by now. When nothing was spawned, m_LastKnife keeps its
    // previous value.
    if (!knife) return;
    m_LastKnife = knife;
    // Despite its name, this field receives the facing object itself, not a scale value.
    if (auto* k = knife->GetComponent<Knife>()) k->characterXScale = source;
}

void Throwable::throwSound() {
    SceneObject* sounds = throwSounds.Get();
    SceneObject* holder = sounds ? sounds->GetChild(0) : nullptr;
    auto* sound = holder ? holder->GetComponent<AudioSource>() : nullptr;
    if (!sound) return;
    // Stopped first so that quick throws restart the clip from its beginning.
    if (sound->IsPlaying()) sound->Stop();
    sound->Play();
}

VELMAR_REGISTER_COMPONENT(Throwable);
VELMAR_REGISTER_METHOD(Throwable, throwing);
VELMAR_REGISTER_METHOD(Throwable, throwSound);

}  // namespace velmar
