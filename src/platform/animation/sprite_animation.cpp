/*
 * Turns a sheet's clip list into a controller with one state per clip, then optionally adds sound
 * events to the clips by name. The events are written into the controller's own clips, so they
 * belong in before it is shared as read-only.
 */
#include "platform/animation/sprite_animation.hpp"

#include <string>

namespace velmar {

std::shared_ptr<AnimatorController> MakeSpriteController(const SpriteSheet& sheet, std::string_view prefix) {
    auto controller = std::make_shared<AnimatorController>();
    for (const SpriteClipInfo& info : sheet.clips) {
        AnimationClip clip;
        clip.name = std::string(prefix) + info.name;
        clip.loop = info.loop;
        clip.framesPerSecond = info.framesPerSecond;
        // A first frame of 12 and a count of 4 give 12, 13, 14 and 15.
        for (int k = 0; k < info.frameCount; ++k) clip.spriteFrames.push_back(info.firstFrame + k);
        controller->AddClipState(std::move(clip));
    }
    // Without an "Idle" clip the default remains the first one, as set by AddClipState.
    const int idle = controller->FindState(std::string(prefix) + "Idle");
    if (idle >= 0) controller->defaultState = controller->states[idle].name;
    return controller;
}

void AddHeroSoundEvents(AnimatorController& controller, std::string_view prefix) {
    // Gives null for a clip the sheet lacks, which the loops below skip. The pointer leads into
    // the clip vector, so no clip may be added while it is in use.
    const auto clipOf = [&](std::string_view name) -> AnimationClip* {
        const int s = controller.FindState(std::string(prefix) + std::string(name));
        if (s < 0 || controller.states[s].clip < 0) return nullptr;
        return &controller.clips[controller.states[s].clip];
    };
    for (const char* run : {"Run", "Sprint", "WallRun"}) {
        if (AnimationClip* c = clipOf(run)) {
            // The cycle's two foot contacts.
            const float d = c->Duration();
            // Fractions follow the frame rate: a cycle of 0.8 seconds steps at 0.2 and 0.6.
            c->events.push_back({d * 0.25f, "runSound", ""});
            c->events.push_back({d * 0.75f, "runSound", ""});
        }
    }
    for (const char* slide : {"Slide", "WallSlide", "Zipline", "Skateline"}) {
        // At time 0 the event fires on entry and, in a looping clip, again at each wrap.
        if (AnimationClip* c = clipOf(slide)) c->events.push_back({0.0f, "slideSound", ""});
    }
    if (AnimationClip* c = clipOf("Death")) c->events.push_back({0.0f, "deathSound", ""});
}

}  // namespace velmar
