/*
 * Plays one clip at a time from a shared, read-only controller and passes its values, frames and
 * events to the binding. Each Update looks at triggers first, moves the time on, and tests exit
 * times last, so a state entered by a trigger already advances in the same call. State changes go
 * through Enter, which resets the time and counts the entry. An event may call Play while Update
 * is still running, and that count is how the code further up notices. A state index of -1 means
 * nothing is playing, and most methods then do nothing.
 */
#include "platform/animation/animator.hpp"

#include <algorithm>
#include <cmath>

namespace velmar {

float AnimationClip::Duration() const {
    // An explicit length wins even when tracks, frames or events run longer.
    if (length > 0.0f) return length;
    float d = 0.0f;
    for (const PropertyTrack& t : tracks) d = std::max(d, t.curve.EndTime());
    // Six frames at 8 per second last 0.75 seconds. A rate of zero or less is left out, as it
    // gives no duration.
    if (!spriteFrames.empty() && framesPerSecond > 0.0f) {
        d = std::max(d, static_cast<float>(spriteFrames.size()) / framesPerSecond);
    }
    // An event later than the last key lengthens the clip, so that a clip without a loop still
    // gets as far as the event.
    for (const AnimationEvent& e : events) d = std::max(d, e.time);
    return d;
}

int AnimatorController::FindState(std::string_view name) const {
    // With duplicate names the first state wins, and later ones cannot be reached by name.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::AddClipState(AnimationClip clip, float speed) {
    AnimatorState s;
    s.name = clip.name;
    // Taken before the push below, so it is the index the clip is about to get.
    s.clip = static_cast<int>(clips.size());
    s.speed = speed;
    clips.push_back(std::move(clip));
    states.push_back(s);
    // The first state added is the default until the caller names another.
    if (defaultState.empty()) defaultState = s.name;
    return static_cast<int>(states.size()) - 1;
}

AnimationStateMachine::AnimationStateMachine(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

void AnimationStateMachine::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_Controller = std::move(controller);
    // Left at -1 when the controller is null or has no states. Pending triggers go too, as they
    // were meant for the old controller.
    m_State = -1;
    m_Triggers.clear();
    if (!m_Controller || m_Controller->states.empty()) return;
    int start = m_Controller->FindState(m_Controller->defaultState);
    // An unknown default name falls back to the first state. Nothing is applied here: the binding
    // sees the first pose on the next Update.
    Enter(start >= 0 ? start : 0, 0.0f);
}

bool AnimationStateMachine::HasState(std::string_view name, int layer) const {
    return layer == 0 && m_Controller && m_Controller->FindState(name) >= 0;
}

bool AnimationStateMachine::Play(std::string_view state, float normalizedTime) {
    if (!m_Controller) return false;
    const int s = m_Controller->FindState(state);
    if (s < 0) return false;
    // Set ahead of Enter because CurrentClip reads it, and the new clip's duration is needed to
    // turn the normalised time into seconds: 0.5 of a 2 second clip starts at 1 second.
    m_State = s;
    const AnimationClip* clip = CurrentClip();
    Enter(s, clip ? Clamp01Time(normalizedTime) * clip->Duration() : 0.0f);
    Apply();
    return true;
}

void AnimationStateMachine::SetTrigger(std::string_view name) {
    // A name is stored once, so setting a trigger twice before it is used still causes one
    // transition.
    if (!IsTriggerSet(name)) m_Triggers.emplace_back(name);
}

void AnimationStateMachine::ResetTrigger(std::string_view name) {
    std::erase_if(m_Triggers, [&](const std::string& t) { return t == name; });
}

bool AnimationStateMachine::IsTriggerSet(std::string_view name) const {
    return std::find(m_Triggers.begin(), m_Triggers.end(), name) != m_Triggers.end();
}

const std::string& AnimationStateMachine::CurrentState() const {
    // Gives the returned reference something that outlives the call when no state is active.
    static const std::string none;
    return m_Controller && m_State >= 0 ? m_Controller->states[m_State].name : none;
}

const AnimationClip* AnimationStateMachine::CurrentClip() const {
    if (!m_Controller || m_State < 0) return nullptr;
    const int c = m_Controller->states[m_State].clip;
    // An index outside the list counts as no clip, just like -1. Time still runs in such a state.
    return c >= 0 && c < static_cast<int>(m_Controller->clips.size()) ? &m_Controller->clips[c] : nullptr;
}

float AnimationStateMachine::NormalizedTime() const {
    const AnimationClip* clip = CurrentClip();
    if (!clip) return 0.0f;
    const float d = clip->Duration();
    // A clip without duration counts as complete at once, so an exit time of 1 does not wait for
    // ever.
    return d > 0.0f ? m_Time / d : 1.0f;
}

bool AnimationStateMachine::IsStateFinished() const {
    const AnimationClip* clip = CurrentClip();
    return clip && !clip->loop && m_Time >= clip->Duration();
}

bool AnimationStateMachine::IsOneShot(std::string_view state, int layer) const {
    if (!m_Controller || layer != 0) return false;
    for (const AnimatorState& s : m_Controller->states) {
        if (s.name != state) continue;
        // A negative index turns into a huge value here, but the sign test in the next line
        // rejects it before it is used.
        const auto clip = static_cast<size_t>(s.clip);
        return s.clip >= 0 && clip < m_Controller->clips.size() && !m_Controller->clips[clip].loop;
    }
    return false;
}

void AnimationStateMachine::Enter(int state, float time) {
    m_State = state;
    m_Time = time;
    // Makes the next Update include events exactly at the start time, which the open lower bound
    // in FireEvents would otherwise skip.
    m_JustEntered = true;
    ++m_Entries;
}

void AnimationStateMachine::Apply() {
    const AnimationClip* clip = CurrentClip();
    if (!clip) return;
    const float t = m_Time;
    for (const PropertyTrack& track : clip->tracks) {
        const float v = track.curve.Evaluate(t);
        if (m_Binding) m_Binding->SetFloat(track.property, v);
    }
    if (!clip->spriteFrames.empty()) {
        const int n = static_cast<int>(clip->spriteFrames.size());
        // The small addition keeps a time that rounding left just short of a frame on that frame:
        // 2.99995 gives 3, not 2.
        int k = static_cast<int>(std::floor(t * clip->framesPerSecond + 1e-4f));
        // With 6 frames, step 7 shows entry 1 in a loop and entry 5 otherwise. Adding n brings a
        // negative remainder back into range.
        k = clip->loop ? ((k % n) + n) % n : std::clamp(k, 0, n - 1);
        m_Frame = clip->spriteFrames[k];
        if (m_Binding) m_Binding->SetSpriteFrame(m_Frame);
    }
}

// Fires the events in the span after `from` up to and including `to`, so an event on the border
// between two Updates fires once. `includeFrom` closes the lower end for a state just entered.
void AnimationStateMachine::FireEvents(float from, float to, bool includeFrom) {
    const AnimationClip* clip = CurrentClip();
    if (!clip || clip->events.empty() || !m_Binding) return;
    const uint64_t entries = m_Entries;
    const float d = clip->Duration();
    const auto fire = [&](float t, const AnimationEvent& e) {
        if ((t > from || (includeFrom && t == from)) && t <= to)
            m_Binding->InvokeEvent(e.function, e.argument);
        return m_Entries == entries;  // an event that switched state ends this clip's events
    };
    if (clip->loop && d > 0.0f) {
        // `to` is not wrapped yet, so each cycle k shifts the events by k * d. With d = 1 and a
        // step from 0.9 to 2.2, an event at 0.1 fires at 1.1 and 2.1.
        const int k0 = static_cast<int>(std::floor(from / d)), k1 = static_cast<int>(std::floor(to / d));
        // A very long step handles at most 64 cycles; events of later cycles are dropped.
        for (int k = k0; k <= k1 && k - k0 < 64; ++k)
            for (const AnimationEvent& e : clip->events)
                if (!fire(k * d + e.time, e)) return;
    } else {
        for (const AnimationEvent& e : clip->events)
            if (!fire(e.time, e)) return;
    }
}

// Takes at most one transition, the first in list order that fits. Triggers count only before the
// time advances and exit times only after it. Transitions to unknown states are passed over.
bool AnimationStateMachine::TryTransitions(bool afterAdvance) {
    if (!m_Controller || m_State < 0) return false;
    const std::string& current = m_Controller->states[m_State].name;
    for (const AnimatorTransition& tr : m_Controller->transitions) {
        if (!tr.from.empty() && tr.from != current) continue;
        const int to = m_Controller->FindState(tr.to);
        if (to < 0) continue;
        if (!tr.trigger.empty()) {
            if (afterAdvance || !IsTriggerSet(tr.trigger)) continue;
            // Re-entering the state a trigger leads to from "any state" would restart it every frame.
            if (tr.from.empty() && to == m_State) continue;
            // Uses up this trigger alone; others that are set wait for a later Update.
            ResetTrigger(tr.trigger);
        } else {
            // Exit times need a named source state. A looping clip's time has been wrapped by now
            // and stays below 1, so it leaves this way only with an exit time under 1.
            if (!afterAdvance || tr.from.empty() || NormalizedTime() < tr.exitTime) continue;
        }
        // The new state starts at zero; time by which the old clip overshot its exit is not
        // carried over.
        Enter(to, 0.0f);
        Apply();
        return true;
    }
    return false;
}

void AnimationStateMachine::Update(float dt) {
    if (!m_Controller || m_State < 0) return;
    TryTransitions(false);
    // Read after the trigger transitions, which may have changed the state.
    const AnimationClip* clip = CurrentClip();
    const float stateSpeed = m_Controller->states[m_State].speed;
    const float from = m_Time;
    float to = m_Time + std::max(dt, 0.0f) * speed * stateSpeed;
    // Copied and cleared before events fire, because an event that calls Play sets the flag again
    // for the new state.
    const bool includeFrom = m_JustEntered;
    m_JustEntered = false;
    if (clip) {
        const float d = clip->Duration();
        // Stops at the end: with a duration of 0.5, a step from 0.4 to 0.6 ends at 0.5. The inner
        // max keeps a time already past the end from moving back.
        if (!clip->loop) to = std::min(to, std::max(d, from));
        // Stored before the events, so that a Play called by one of them is not overwritten
        // afterwards.
        m_Time = to;
        const uint64_t entries = m_Entries;
        FireEvents(from, to, includeFrom);
        // Play has already applied its own pose; going on would wrap and test the new state with
        // the old clip's values.
        if (m_Entries != entries) return;  // an event played another state
        if (clip->loop && d > 0.0f) m_Time = std::fmod(m_Time, d);
    } else {
        m_Time = to;
    }
    Apply();
    TryTransitions(true);
}

}  // namespace velmar
