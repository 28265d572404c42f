#pragma once
// The run's clocks. The fixed-step clock is step index x step length in double precision, so it never
// drifts; the frame clock runs ahead of it by less than one step during frame updates.
#include <cstdint>

namespace velmar {

inline constexpr double kDefaultFixedStep = 0.02;
// The step lengths a run accepts: from 1000 steps a second (at most 250 steps in one capped frame) to 10 (a
// longer step tunnels through thin colliders, and a step near the frame cap would never fall due).
inline constexpr double kMinFixedStep = 0.001;
inline constexpr double kMaxFixedStep = 0.1;
// A frame never adds more scaled time than this, so a slow frame cannot spiral into ever more steps.
inline constexpr double kMaxFrameDelta = 0.25;

class Clock {
public:
    // Returns false (and changes nothing) for a step outside [kMinFixedStep, kMaxFixedStep] or not a number.
    bool SetFixedStep(double seconds);
    // Before the first step: the run starts as if `steps` steps had already run (the clocks at steps x step
    // length), so a replay of a run recorded from the middle of a session sees the same fixed-step clock.
    void StartAfterStep(uint64_t steps);
    double GetFixedStep() const { return m_FixedStep; }
    float GetFixedStepF() const { return static_cast<float>(m_FixedStep); }

    // Steps run since the start of the run; during a step this counts that step (the first step is 1).
    uint64_t GetStepCount() const { return m_StepCount; }
    double GetFixedTime() const { return static_cast<double>(m_StepCount) * m_FixedStep; }
    // Scaled time of the current frame.
    double GetFrameTime() const { return m_FrameTime; }
    double GetFrameDelta() const { return m_FrameDelta; }
    double GetRealTime() const { return m_RealTime; }
    double GetRealDelta() const { return m_RealDelta; }
    uint64_t GetFrameCount() const { return m_FrameCount; }
    // (frame time - fixed time) / step, in [0, 1).
    float GetInterpolationFactor() const;
    bool IsInFixedStep() const { return m_InFixedStep; }

    float GetTimeScale() const { return m_TimeScale; }
    // Negative or non-finite scales are ignored.
    void SetTimeScale(float scale);
    // How fast the game's clock runs against real time (an assist slows it), apart from the time scale the
    // game pauses with: it scales every frame's delta, so fewer fixed steps fall in a real second while each
    // step stays as long as ever. Scene loads leave it as it is. Values not in (0, 1] are ignored.
    float GetGameSpeed() const { return m_GameSpeed; }
    void SetGameSpeed(float speed);

    // Used by the engine loop.
    void BeginFrame(double realDelta);
    bool NeedsFixedStep() const;
    void BeginFixedStep();
    void EndFixedStep() { m_InFixedStep = false; }

private:
    double m_FixedStep = kDefaultFixedStep;
    float m_TimeScale = 1.0f;
    float m_GameSpeed = 1.0f;

    uint64_t m_StepCount = 0;
    uint64_t m_FrameCount = 0;
    double m_FrameTime = 0.0;
    double m_FrameDelta = 0.0;
    double m_RealTime = 0.0;
    double m_RealDelta = 0.0;
    bool m_InFixedStep = false;
};

}  // namespace velmar
