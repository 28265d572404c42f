/*
 * Creates its recorder at the first latch, because the axis and button names come from that
 * input's table. Each later latch of the same input is added under the engine's step count.
 */
#include "input/input_recording.hpp"

#include "input/player_input.hpp"

namespace velmar {

InputRecording::InputRecording(std::string scene, uint64_t seed, double fixedStep, int64_t firstStep)
    : m_Scene(std::move(scene)), m_Seed(seed), m_FixedStep(fixedStep), m_FirstStep(firstStep) {}

void InputRecording::RecordStep(PlayerInput& input) {
    if (!m_Recorder) {
        m_Input = &input;
        m_Recorder = std::make_unique<TrackRecorder>(m_Scene, m_Seed, m_FixedStep, input.GetAxisNames(),
                                                     input.GetButtonNames(), m_FirstStep);
    }
    // Every player input calls this after its latch, but the recorder's names and value order
    // belong to the first.
    if (m_Input.Get() != &input) return;
    input.GetLatchedValues(m_Axes, m_Buttons);
    m_Recorder->RecordStep(static_cast<int64_t>(input.GetEngine().GetClock().GetStepCount()), m_Axes,
                           m_Buttons);
}

bool InputRecording::Save(const std::filesystem::path& file) const {
    if (m_Recorder) return m_Recorder->Save(file);
    return TrackRecorder(m_Scene, m_Seed, m_FixedStep, {}, {}, m_FirstStep).Save(file);
}

}  // namespace velmar
