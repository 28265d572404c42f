#pragma once
// The run's stopwatch (LevelTimer, one per application run, surviving scene loads) and the level's display
// of it (TimeManager), which also holds the "armed" flag: the next start signal starts the stopwatch.
#include <limits>
#include <string>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class UiText;

// Minutes (whole hours dropped), seconds and hundredths of a clock value, each an integral float.
struct ClockFields {
    float msec = 0.0f;
    float sec = 0.0f;
    float min = 0.0f;
};
ClockFields SplitClock(float t);
// "mm:ss:hh", each at least two digits.
std::string FormatClock(float min, float sec, float msec);

class LevelTimer : public Component {
public:
    // The one stopwatch; later copies destroy themselves when they start.
    static Ref<LevelTimer> levelTime;

    void StartStopwatch();
    void StopStopwatch();
    // Zeroes the clock; leaves running or stopped as it was.
    void ResetStopwatch();
    // Sets the clock (and its display fields) to t seconds.
    void SetClock(float t);
    // Shows the rewarded advert of the advert component on child 0, if there is one.
    void ShowReward();

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;
    void OnDestroy() override;

    float time = 0.0f;
    bool isRunning = false;
    float msec = 0.0f;
    float sec = 0.0f;
    float min = 0.0f;
    // Game-services sign-in of this application run.
    bool connected = false;
    // Mirrors the advert component's loaded flag every frame.
    bool rewardedLoaded = false;
};

class TimeManager : public Component {
public:
    static Ref<TimeManager> instance;
    // Armed: the next start signal starts the stopwatch. True when the program starts.
    static bool start;

    // The level's start signal.
    void startTimer();
    void ResetTimer();

    const std::string& GetShownText() const { return m_ShownText; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    Ref<SceneObject> levelTimerText;

private:
    void Show(const std::string& text);

    std::string m_ShownText;
    Ref<SceneObject> m_LabelObject;
    Ref<UiText> m_Label;
    // The clock reading m_ShownText was formatted from; NaN after any other text.
    float m_ShownMin = kNotAReading, m_ShownSec = kNotAReading, m_ShownMsec = kNotAReading;
    static constexpr float kNotAReading = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace velmar
