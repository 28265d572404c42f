#include "platform/input/track_recorder.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"

namespace velmar {

TrackRecorder::TrackRecorder(std::string scene, uint64_t seed, double fixedStep,
                             std::vector<std::string> axisNames, std::vector<std::string> buttonNames,
                             int64_t firstStep)
    : m_LastStep(firstStep - 1) {
    m_Track.scene = std::move(scene);
    m_Track.firstStep = firstStep;
    m_Track.seed = seed;
    m_Track.fixedStep = fixedStep;
    m_Track.axisNames = std::move(axisNames);
    m_Track.buttonNames = std::move(buttonNames);
}

void TrackRecorder::RecordStep(int64_t step, std::span<const float> axes,
                               std::span<const StepButtonState> buttons) {
    if (step <= m_LastStep) {
        Log::ErrorOnce("track-recorder-order", "Input recording: step " + std::to_string(step) +
                                                   " is not after step " + std::to_string(m_LastStep) +
                                                   "; it is not recorded");
        return;
    }
    // Filled in place, and copied into the track only when a new line starts: nothing allocated per step.
    TrackStep& values = m_Scratch;
    values.axes.assign(m_Track.axisNames.size(), 0.0f);
    values.buttons.assign(m_Track.buttonNames.size(), StepButtonState{});
    for (size_t i = 0; i < values.axes.size() && i < axes.size(); ++i) {
        values.axes[i] = std::isfinite(axes[i]) ? std::clamp(axes[i], -1.0f, 1.0f) : 0.0f;
    }
    for (size_t i = 0; i < values.buttons.size() && i < buttons.size(); ++i) {
        // The latch never reports a press on a released button or a release on a held one; keep the file
        // to the three states it can express.
        StepButtonState b = buttons[i];
        if (b.pressed)
            b = {true, true, false};
        else if (b.released)
            b = {false, false, true};
        values.buttons[i] = b;
    }
    ++m_Steps;
    const bool contiguous = !m_Track.runs.empty() && m_Track.EndStep() == step;
    if (contiguous && m_Track.runs.back().values == values) {
        ++m_Track.runs.back().count;
    } else {
        m_Track.runs.push_back({step, 1, values});
    }
    m_LastStep = step;
}

}  // namespace velmar
