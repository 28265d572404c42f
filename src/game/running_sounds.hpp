#pragma once
// The hero's footstep, slide and death sounds, played by the animation events of his visual ("runSound",
// "slideSound", "deathSound"), so it sits on the object that carries the animator. Each sound object's
// children carry the audio sources. The slide sound is also published to the movement code, which stops it
// when a slide, a wall slide or a ride ends and when the hero jumps; and it lasts only while the visual shows
// a state that starts it, so a loop started by an event in the frame a slide ended does not play on, and
// not while play stands still.
#include "platform/component.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"

namespace velmar {

class AudioSource;

class RunningSounds : public Component {
public:
    // The instance of the running level; missing before one starts and once it is destroyed (a scene change).
    static Ref<RunningSounds> running;

    // A random footstep of runSounds' children; nothing when it has none.
    void runSound();
    // The slide sound, unless it is already playing.
    void slideSound();
    // The death sound, from its start; a slide sound still playing stops.
    void deathSound();
    // The audio source on slideSounds' child 0, or null.
    AudioSource* GetSlideSound() const;

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    Ref<SceneObject> runSounds;
    Ref<SceneObject> slideSounds;
    Ref<SceneObject> deathSounds;

private:
    // The animator on this object shows a state whose clip starts the slide sound.
    bool ShowsSlideState() const;

    // Footsteps draw from their own sequence, so they never shift the game's random numbers.
    Random m_Random;
};

}  // namespace velmar
