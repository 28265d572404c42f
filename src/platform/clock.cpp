#include "platform/clock.hpp"

#include <cmath>

namespace velmar {

bool Clock::SetFixedStep(double seconds) {
    if (!(seconds >= kMinFixedStep && seconds <= kMaxFixedStep)) return false;
    m_FixedStep = seconds;
    return true;
}

void Clock::SetGameSpeed(float speed) {
    if (!(speed > 0.0f && speed <= 1.0f)) return;
    m_GameSpeed = speed;
}

void Clock::StartAfterStep(uint64_t steps) {
    m_StepCount = steps;
    m_FrameTime = static_cast<double>(steps) * m_FixedStep;
}

void Clock::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) return;
    m_TimeScale = scale;
}

float Clock::GetInterpolationFactor() const {
    const double f = (m_FrameTime - GetFixedTime()) / m_FixedStep;
    if (f < 0.0) return 0.0f;
    const float ff = static_cast<float>(f);
    return ff < 1.0f ? ff : std::nextafter(1.0f, 0.0f);
}

void Clock::BeginFrame(double realDelta) {
    if (!std::isfinite(realDelta) || realDelta < 0.0) realDelta = 0.0;
    ++m_FrameCount;
    m_RealDelta = realDelta;
    m_RealTime += realDelta;
    const double capped = realDelta < kMaxFrameDelta ? realDelta : kMaxFrameDelta;
    m_FrameDelta = capped * static_cast<double>(m_TimeScale) * static_cast<double>(m_GameSpeed);
    m_FrameTime += m_FrameDelta;
}

// A step is due while the next step's time is not past the frame clock. The small tolerance absorbs the
// rounding of summed frame deltas, so 60 frames of 1/60 s run exactly 50 steps of 0.02 s.
bool Clock::NeedsFixedStep() const {
    return static_cast<double>(m_StepCount + 1) * m_FixedStep <= m_FrameTime + 1e-9;
}

void Clock::BeginFixedStep() {
    ++m_StepCount;
    m_InFixedStep = true;
}

}  // namespace velmar
