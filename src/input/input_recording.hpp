#pragma once
// --record: writes what the hero's input latch delivered at every fixed step into a track, which
// --input replays to the same state. The first player input that latches is the one recorded; its table
// names the track's axes and buttons.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/handle.hpp"
#include "platform/input/track_recorder.hpp"

namespace velmar {

class PlayerInput;

class InputRecording final : public EngineService {
public:
    // `firstStep`: the first step to record (the step after the one the scene loaded at).
    InputRecording(std::string scene, uint64_t seed, double fixedStep, int64_t firstStep = 1);

    // Called by a player input right after its latch.
    void RecordStep(PlayerInput& input);
    // Null until the first step was recorded.
    const InputTrack* GetTrack() const { return m_Recorder ? &m_Recorder->Track() : nullptr; }
    // Writes the track (an empty one, naming no inputs, when nothing latched). Logs and returns false on
    // failure.
    bool Save(const std::filesystem::path& file) const;

private:
    std::string m_Scene;
    uint64_t m_Seed;
    double m_FixedStep;
    int64_t m_FirstStep;
    Ref<PlayerInput> m_Input;
    std::unique_ptr<TrackRecorder> m_Recorder;
    std::vector<float> m_Axes;
    std::vector<StepButtonState> m_Buttons;
};

}  // namespace velmar
