/*
 * Builds the state machines of level props in code. Most states hold a clip with a single track,
 * and the enemies take theirs from a sprite sheet and add transitions. The prop clips do not loop,
 * so a state without an exit keeps its last value until a trigger moves it on. States, transitions
 * and triggers are linked by name alone, and a transition to a misspelt state is ignored without
 * an error.
 */
#include "platform/animation/prop_controllers.hpp"

#include <string>
#include <utility>

#include "platform/animation/sprite_animation.hpp"

namespace velmar {
namespace {

// A trap door hangs a little past straight down; it drops fast and is wound back up slowly.
constexpr float kDoorOpenAngle = -95.0f;
constexpr float kDoorOpenSeconds = 0.25f;
constexpr float kDoorCloseSeconds = 0.6f;
constexpr float kSpikeRiseSeconds = 0.12f;
constexpr float kSpikeSinkSeconds = 0.35f;
constexpr float kTreeFallSeconds = 1.2f;
constexpr float kFloatieSeconds = 1.0f;

// The length stays 0, so the duration comes from the curve's last key, and changing a curve's end
// time also moves the exit.
AnimationClip Track(std::string name, std::string property, AnimationCurve curve) {
    AnimationClip clip;
    clip.name = std::move(name);
    clip.tracks.push_back({std::move(property), std::move(curve)});
    return clip;
}

// An empty `from` matches any state. The exit time has no effect here, since a trigger decides.
void OnTrigger(AnimatorController& c, std::string from, std::string to, std::string trigger) {
    c.transitions.push_back({std::move(from), std::move(to), std::move(trigger), 1.0f});
}

// Taken once the clip has played to its full length. `from` must be named, because exit
// transitions from any state are skipped.
void AtEnd(AnimatorController& c, std::string from, std::string to) {
    c.transitions.push_back({std::move(from), std::move(to), "", 1.0f});
}

std::shared_ptr<AnimatorController> TrapDoor() {
    auto c = std::make_shared<AnimatorController>();
    const char* angle = "localEulerAngles.z";
    c->AddClipState(Track("Closed", angle, AnimationCurve::Constant(0.0f)));
    c->AddClipState(
        Track("Open", angle, AnimationCurve::Linear(0.0f, 0.0f, kDoorOpenSeconds, kDoorOpenAngle)));
    // Starts at the angle where "Open" ends, so a fully open door closes without a jump.
    c->AddClipState(
        Track("Closing", angle, AnimationCurve::EaseInOut(0.0f, kDoorOpenAngle, kDoorCloseSeconds, 0.0f)));
    c->defaultState = "Closed";
    // Both triggers work from any state, so a door can be reversed in mid-swing. "open" on a door
    // already in "Open" does not restart the swing.
    OnTrigger(*c, "", "Open", "open");
    OnTrigger(*c, "", "Closing", "close");
    // After 0.6 seconds the state becomes "Closed" at the same angle, so the change shows in the
    // state name and not on screen.
    AtEnd(*c, "Closing", "Closed");
    return c;
}

std::shared_ptr<AnimatorController> SpikeTrap() {
    auto c = std::make_shared<AnimatorController>();
    c->AddClipState(Track("Down", "offset", AnimationCurve::Constant(1.0f)));
    // Linear from 1 to 0, so halfway through, at 0.06 seconds, the offset is 0.5.
    c->AddClipState(Track("Rising", "offset", AnimationCurve::Linear(0.0f, 1.0f, kSpikeRiseSeconds, 0.0f)));
    c->AddClipState(
        Track("Sinking", "offset", AnimationCurve::EaseInOut(0.0f, 0.0f, kSpikeSinkSeconds, 1.0f)));
    c->defaultState = "Down";
    // There is no exit from either state: "Rising" stays at 0 and "Sinking" at 1. After the first
    // use the trap rests in "Sinking" and does not return to "Down".
    OnTrigger(*c, "", "Rising", "open");
    OnTrigger(*c, "", "Sinking", "close");
    return c;
}

std::shared_ptr<AnimatorController> Tree() {
    auto c = std::make_shared<AnimatorController>();
    const char* angle = "localEulerAngles.z";
    c->AddClipState(Track("Standing", angle, AnimationCurve::Constant(0.0f)));
    // Slow to tip, fast at the end, with a small bounce where it lands.
    AnimationCurve fall({{0.0f, 0.0f, 0.0f, 0.0f},
                         {kTreeFallSeconds, -90.0f, -160.0f, 40.0f},
                         {kTreeFallSeconds + 0.12f, -86.0f, 0.0f, 0.0f},
                         {kTreeFallSeconds + 0.25f, -90.0f, 0.0f, 0.0f}});
    // Reaches -90 at 1.2 seconds, lifts to -86 at 1.32 and settles at -90 at 1.45, which is also
    // the clip's duration.
    c->AddClipState(Track("Falling", angle, std::move(fall)));
    c->defaultState = "Standing";
    // Works from "Standing" only, and no transition leads back, so the tree stays down.
    OnTrigger(*c, "Standing", "Falling", "fall");
    return c;
}

std::shared_ptr<AnimatorController> Floatie() {
    auto c = std::make_shared<AnimatorController>();
    c->AddClipState(Track("Waiting", "offset", AnimationCurve::Constant(0.0f)));
    // The offset goes from 0 to 1 in one second; an Animator speed of 0.5 stretches that to two.
    c->AddClipState(Track("Moving", "offset", AnimationCurve::EaseInOut(0.0f, 0.0f, kFloatieSeconds, 1.0f)));
    c->defaultState = "Waiting";
    OnTrigger(*c, "Waiting", "Moving", "move");
    return c;
}

std::shared_ptr<AnimatorController> Enemy(const SpriteSheet& sheet) {
    auto c = MakeSpriteController(sheet);
    // Replaces the default chosen from the sheet. If the sheet has no "Walk", playback starts in
    // its first clip.
    c->defaultState = "Walk";
    // Listed ahead of the attack, so it wins when both triggers are set. Nothing leads out of
    // "Die".
    OnTrigger(*c, "", "Die", "Die");
    OnTrigger(*c, "Walk", "Attack", "Attack");
    // Relies on the sheet's "Attack" clip not looping, as a looping clip never reaches exit time
    // 1.
    AtEnd(*c, "Attack", "Walk");
    return c;
}

}  // namespace

std::shared_ptr<AnimatorController> MakePropController(std::string_view name, const SheetLookup& sheets) {
    if (name == "TrapDoor") return TrapDoor();
    if (name == "SpikeTrap") return SpikeTrap();
    if (name == "Tree") return Tree();
    if (name == "Floatie") return Floatie();
    if (name == "Boar" || name == "Wolf") {
        // Calling an empty std::function throws, so a missing lookup is treated like a missing
        // sheet.
        const SpriteSheet* sheet = sheets ? sheets(name) : nullptr;
        return sheet ? Enemy(*sheet) : nullptr;
    }
    return nullptr;
}

}  // namespace velmar
