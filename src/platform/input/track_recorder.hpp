#pragma once
// Records what the input latch delivered at every fixed step into a track (--record). The latch's owner
// calls RecordStep once per step, after latching, with the values in the order of the names given here.
#include <span>

#include "platform/input/input_track.hpp"

namespace velmar {

class TrackRecorder {
public:
    // `firstStep`: the step the run began at (a level entered after the menu); earlier steps are refused.
    TrackRecorder(std::string scene, uint64_t seed, double fixedStep, std::vector<std::string> axisNames,
                  std::vector<std::string> buttonNames, int64_t firstStep = 1);

    // Steps must come in increasing order; a step at or before the last recorded one is refused (logged
    // once). Missing values read as neutral; non-finite axes are recorded as 0 and others clamped to [-1, 1],
    // as the device delivers them.
    void RecordStep(int64_t step, std::span<const float> axes, std::span<const StepButtonState> buttons);

    const InputTrack& Track() const { return m_Track; }
    int64_t StepsRecorded() const { return m_Steps; }
    bool Save(const std::filesystem::path& file) const { return WriteTrack(m_Track, file); }

private:
    InputTrack m_Track;
    TrackStep m_Scratch;
    int64_t m_LastStep = 0;
    int64_t m_Steps = 0;
};

}  // namespace velmar
