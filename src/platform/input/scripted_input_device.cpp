/*
 * Answers input queries from a recorded track. BeginFixedStep selects the values of a step and
 * keeps those of the step before, and the queries read these two snapshots until the next call.
 * Names are looked up in the track's header lists, and the index found there selects the value in
 * a snapshot. An axis or button the track lacks reads as neutral and is reported once.
 */
#include "platform/input/scripted_input_device.hpp"

#include <algorithm>

#include "platform/input/bindings.hpp"
#include "platform/log.hpp"

namespace velmar {

// Both snapshots are built from m_Track, not from the moved-from parameter. This relies on m_Track
// being declared before them, as members are initialized in declaration order.
ScriptedInputDevice::ScriptedInputDevice(InputTrack track)
    : m_Track(std::move(track)), m_Current(m_Track.Neutral()), m_Previous(m_Track.Neutral()) {}

void ScriptedInputDevice::BeginFixedStep(int64_t step) {
    // Normally the next step; a jump (a skipped or repeated step) takes the recorded state before it as the
    // previous one, so edges stay those of the recording.
    m_Previous = step == m_Step + 1 ? std::move(m_Current) : m_Track.StepValues(step - 1);
    // Must follow the line above, which may have moved the old values out of m_Current. Going from
    // step 51 to 52 moves them; asking for 52 again looks up step 51 instead.
    m_Current = m_Track.StepValues(step);
    m_Step = step;
}

bool ScriptedInputDevice::FirstMiss(std::vector<std::string>& missing, std::string_view name) {
    // Asked for every step: the message (and its strings) only the first time.
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) return false;
    missing.emplace_back(name);
    return true;
}

float ScriptedInputDevice::GetAxis(std::string_view name) const {
    auto it = std::find(m_Track.axisNames.begin(), m_Track.axisNames.end(), name);
    if (it == m_Track.axisNames.end()) {
        if (FirstMiss(m_MissingAxes, name)) {
            Log::ErrorOnce("track-axis:" + std::string(name),
                           "Input track has no axis \"" + std::string(name) + "\": it reads as 0");
        }
        return 0.0f;
    }
    // The index fits because parsed runs and Neutral hold one value per axis name; a track built
    // in code must do the same.
    return m_Current.axes[static_cast<size_t>(it - m_Track.axisNames.begin())];
}

int ScriptedInputDevice::ButtonIndex(std::string_view name) const {
    auto it = std::find(m_Track.buttonNames.begin(), m_Track.buttonNames.end(), name);
    if (it == m_Track.buttonNames.end()) {
        if (FirstMiss(m_MissingButtons, name)) {
            Log::ErrorOnce(
                "track-button:" + std::string(name),
                "Input track has no button \"" + std::string(name) + "\": it reads as not pressed");
        }
        return -1;
    }
    return static_cast<int>(it - m_Track.buttonNames.begin());
}

StepButtonState ScriptedInputDevice::GetStepButton(std::string_view name) const {
    const int i = ButtonIndex(name);
    return i < 0 ? StepButtonState{} : m_Current.buttons[static_cast<size_t>(i)];
}

// The slot is the button's position in the track's header, so it stays valid for the device's life
// and spares the caller a name search on each step.
int ScriptedInputDevice::StepButtonSlot(std::string_view name) const {
    const int i = ButtonIndex(name);
    return i < 0 ? kAbsent : i;
}

StepButtonState ScriptedInputDevice::GetStepButtonAt(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_Current.buttons.size()
               ? m_Current.buttons[static_cast<size_t>(slot)]
               : StepButtonState{};
}

bool ScriptedInputDevice::GetButton(std::string_view name) const { return GetStepButton(name).held; }

// With a hand-written "1 5 0 0 Jump" step 1 counts as a press, because the button is held and was
// not held before; steps 2 to 5 do not.
bool ScriptedInputDevice::GetButtonDown(std::string_view name) const {
    const int i = ButtonIndex(name);
    if (i < 0) return false;
    const StepButtonState& now = m_Current.buttons[static_cast<size_t>(i)];
    return now.pressed || (now.held && !m_Previous.buttons[static_cast<size_t>(i)].held);
}

// If no line covers step 6 after that run, the button reads as released there, although no "-Jump"
// was recorded.
bool ScriptedInputDevice::GetButtonUp(std::string_view name) const {
    const int i = ButtonIndex(name);
    if (i < 0) return false;
    const StepButtonState& now = m_Current.buttons[static_cast<size_t>(i)];
    return now.released || (!now.held && m_Previous.buttons[static_cast<size_t>(i)].held);
}

// Searches by itself rather than through ButtonIndex, so merely asking whether a button exists
// logs no error.
bool ScriptedInputDevice::HasButton(std::string_view name) const {
    return std::find(m_Track.buttonNames.begin(), m_Track.buttonNames.end(), name) !=
           m_Track.buttonNames.end();
}

// The name is checked only to report unknown keys; the result is false either way.
bool ScriptedInputDevice::GetKey(std::string_view key) const {
    if (!IsKeyName(key)) {
        Log::ErrorOnce("input-key:" + std::string(key),
                       "Unknown key \"" + std::string(key) + "\": it reads as not pressed");
    }
    return false;
}
bool ScriptedInputDevice::GetKeyDown(std::string_view key) const { return GetKey(key); }
bool ScriptedInputDevice::GetKeyUp(std::string_view key) const { return GetKey(key); }

}  // namespace velmar
