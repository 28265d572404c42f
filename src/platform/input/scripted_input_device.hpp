#pragma once
// Plays a track as the input device (--input, tests, bots): each fixed step delivers exactly the values
// recorded for it, however many frames run between steps. The engine calls BeginFixedStep at the start of
// every fixed step, before the input latch.
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_device.hpp"
#include "platform/input/input_track.hpp"

namespace velmar {

class ScriptedInputDevice final : public InputDevice {
public:
    explicit ScriptedInputDevice(InputTrack track);

    // Selects the values of `step` (the engine's step count; the first step of a run is 1).
    void BeginFixedStep(int64_t step);
    // The current step is past the last recorded one.
    bool Finished() const { return m_Step >= m_Track.EndStep(); }
    int64_t CurrentStep() const { return m_Step; }
    const InputTrack& Track() const { return m_Track; }

    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    // Edges as a per-step sampler needs them to rebuild the recorded states: the recorded press or release,
    // or, where the held state changes without one (a hand-written track), that change.
    bool GetButtonDown(std::string_view name) const override;
    bool GetButtonUp(std::string_view name) const override;
    bool HasButton(std::string_view name) const override;
    // Keys are not part of a track: never pressed.
    bool GetKey(std::string_view key) const override;
    bool GetKeyDown(std::string_view key) const override;
    bool GetKeyUp(std::string_view key) const override;
    uint64_t GetStateId() const override { return static_cast<uint64_t>(m_Step); }
    bool DeliversPerStep() const override { return true; }
    // The recorded state itself.
    StepButtonState GetStepButton(std::string_view name) const override;
    int StepButtonSlot(std::string_view name) const override;
    StepButtonState GetStepButtonAt(int slot) const override;

private:
    int ButtonIndex(std::string_view name) const;
    // True the first time a name the track lacks is asked for.
    static bool FirstMiss(std::vector<std::string>& missing, std::string_view name);

    InputTrack m_Track;
    int64_t m_Step = 0;  // before the first step: neutral
    TrackStep m_Current;
    TrackStep m_Previous;
    // Names asked for that the track lacks.
    mutable std::vector<std::string> m_MissingAxes;
    mutable std::vector<std::string> m_MissingButtons;
};

}  // namespace velmar
