/*
 * Plays the audio sources on the children of three holder objects when runSound, slideSound or
 * deathSound is called by name. OnCreate makes the component the class-wide running instance and
 * hands its slide source to the movement code. OnLateFrame then decides once a frame whether a
 * slide sound that is playing may go on.
 */
#include "game/running_sounds.hpp"

#include "character/grounded_character_controller.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {
namespace {

// Null when the holder, the child or its audio source is missing, so callers test only the result.
AudioSource* SourceOnChild(const Ref<SceneObject>& holder, int child) {
    SceneObject* h = holder.Get();
    SceneObject* c = h ? h->GetChild(child) : nullptr;
    return c ? c->GetComponent<AudioSource>() : nullptr;
}

}  // namespace

Ref<RunningSounds> RunningSounds::running;
VELMAR_CLASS_WIDE_FIELD(RunningSounds::running);

void RunningSounds::Reflect(FieldVisitor& v) {
    v.Field("runSounds", runSounds);
    v.Field("slideSounds", slideSounds);
    v.Field("deathSounds", deathSounds);
}

void RunningSounds::OnCreate() {
    running = this;
    // Takes one number from the engine's generator as the seed; the footsteps draw from m_Random
    // after that.
    m_Random.Seed(GetEngine().GetRandom().NextU64());
    GroundedCharacterController::PublishSlideSound(GetSlideSound());
}

void RunningSounds::OnDestroy() {
    // Another instance may have taken over running by now; its entry must stay.
    if (running == this) running.Reset();
}

void RunningSounds::OnLateFrame() {
    // Also silent while play stands still (the pause menu, the continue panel); the slide's next cycle
    // starts it again.
    AudioSource* slide = GetSlideSound();
    const bool paused = GetEngine().GetClock().GetTimeScale() == 0.0f;
    if (slide && slide->IsPlaying() && (paused || !ShowsSlideState())) slide->Stop();
}

// Goes from the animator's current state to its clip and searches the clip's events for
// slideSound, so no state name is fixed here. A missing animator, controller, state or clip gives
// false, and OnLateFrame then stops the slide.
bool RunningSounds::ShowsSlideState() const {
    Animator* animator = GetSceneObject().GetComponent<Animator>();
    const AnimatorController* controller = animator ? animator->Machine().GetController() : nullptr;
    if (!controller) return false;
    const int state = controller->FindState(animator->CurrentState());
    if (state < 0) return false;
    const int clip = controller->states[static_cast<size_t>(state)].clip;
    if (clip < 0) return false;
    for (const AnimationEvent& e : controller->clips[static_cast<size_t>(clip)].events)
        if (e.function == "slideSound") return true;
    return false;
}

AudioSource* RunningSounds::GetSlideSound() const { return SourceOnChild(slideSounds, 0); }

void RunningSounds::runSound() {
    const SceneObject* holder = runSounds.Get();
    // An empty holder leaves no index to draw.
    if (!holder || holder->GetChildCount() == 0) return;
    if (AudioSource* step = SourceOnChild(runSounds, m_Random.Range(0, holder->GetChildCount())))
        step->Play();
}

void RunningSounds::slideSound() {
    AudioSource* slide = GetSlideSound();
    if (slide && !slide->IsPlaying()) slide->Play();
}

void RunningSounds::deathSound() {
    if (AudioSource* slide = GetSlideSound()) slide->Stop();
    if (AudioSource* death = SourceOnChild(deathSounds, 0)) death->Play();
}

VELMAR_REGISTER_COMPONENT(RunningSounds);
VELMAR_REGISTER_METHOD(RunningSounds, runSound);
// ShowsSlideState compares event names with this same name, so a rename has to be made in both
// places.
VELMAR_REGISTER_METHOD(RunningSounds, slideSound);
VELMAR_REGISTER_METHOD(RunningSounds, deathSound);

}  // namespace velmar
