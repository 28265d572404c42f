#pragma once
// Animation state machines: named states playing clips (sprite frame sequences and keyframed float
// properties), named triggers that move between states, and animation events that call a function by
// name at a time. Independent of the scene graph: an AnimationBinding applies the values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_curve.hpp"

namespace velmar {

struct PropertyTrack {
    std::string property;  // as the binding names it, e.g. "localPosition.y", "color.a"
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string function;
    std::string argument;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds; 0: from the tracks and frames
    bool loop = false;
    std::vector<PropertyTrack> tracks;
    std::vector<int> spriteFrames;  // frame indices shown in sequence, at framesPerSecond
    float framesPerSecond = 8.0f;
    std::vector<AnimationEvent> events;

    float Duration() const;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into the controller's clips; -1 plays nothing
    float speed = 1.0f;
};

struct AnimatorTransition {
    std::string from;  // state name; empty: from any state
    std::string to;
    std::string trigger;    // empty: taken when the state's clip reaches exitTime
    float exitTime = 1.0f;  // normalised time for transitions without a trigger
};

struct AnimatorController {
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;  // layer 0
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;

    int FindState(std::string_view name) const;
    int AddClipState(AnimationClip clip, float speed = 1.0f);
};

// Receives what the animator plays.
class AnimationBinding {
public:
    virtual ~AnimationBinding() = default;
    // False when the target has no such property.
    virtual bool SetFloat(std::string_view property, float value) = 0;
    virtual void SetSpriteFrame(int /*frame*/) {}
    virtual void InvokeEvent(std::string_view function, std::string_view argument) = 0;
};

class AnimationStateMachine {
public:
    AnimationStateMachine() = default;
    explicit AnimationStateMachine(std::shared_ptr<const AnimatorController> controller);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* GetController() const { return m_Controller.get(); }
    // Not owned; may be null (values are then computed but go nowhere).
    void SetBinding(AnimationBinding* binding) { m_Binding = binding; }

    bool HasState(std::string_view name, int layer = 0) const;
    // Starts a state from `normalizedTime` (even the current one) and applies its first pose at once.
    // False, with nothing changed, when there is no such state.
    bool Play(std::string_view state, float normalizedTime = 0.0f);
    // Triggers stay set until a transition uses them or they are reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Advances the current state, fires the events passed, applies the pose, then takes a transition.
    void Update(float deltaSeconds);

    const std::string& CurrentState() const;
    float StateTime() const { return m_Time; }
    float NormalizedTime() const;
    // A state whose clip does not loop has played to its end.
    bool IsStateFinished() const;
    // The state plays a clip that does not loop: a one-shot that has an end.
    bool IsOneShot(std::string_view state, int layer = 0) const;
    int CurrentSpriteFrame() const { return m_Frame; }

    float speed = 1.0f;

private:
    const AnimationClip* CurrentClip() const;
    void Enter(int state, float time);
    void Apply();
    void FireEvents(float from, float to, bool includeFrom);
    bool TryTransitions(bool afterAdvance);

    std::shared_ptr<const AnimatorController> m_Controller;
    AnimationBinding* m_Binding = nullptr;
    static float Clamp01Time(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

    int m_State = -1;
    uint64_t m_Entries = 0;  // counts state entries, so events can tell that one of them switched state
    float m_Time = 0.0f;
    bool m_JustEntered = false;
    int m_Frame = -1;
    std::vector<std::string> m_Triggers;
};

}  // namespace velmar
