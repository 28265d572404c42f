/*
 * Counts a run's time in LevelTimer and shows it through TimeManager. While running, LevelTimer
 * adds each frame's delta and splits the sum into minutes, seconds and hundredths; TimeManager
 * compares those three fields with the reading it last showed and rewrites its label when one
 * differs. Both sides meet in two statics: the levelTime reference and the start flag. startTimer
 * runs the clock and clears the flag, while ResetTimer stops and zeroes the clock and sets the
 * flag again.
 */
#include "game/level_timer.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/rewarded_ads.hpp"
#include "game/scene_loader.hpp"
#include "game/ui_bridge.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {

Ref<LevelTimer> LevelTimer::levelTime;
Ref<TimeManager> TimeManager::instance;
bool TimeManager::start = true;
VELMAR_CLASS_WIDE_FIELD(LevelTimer::levelTime);
VELMAR_CLASS_WIDE_FIELD(TimeManager::instance);
VELMAR_CLASS_WIDE_VALUE(TimeManager::start, true);

namespace {
constexpr const char* kResetText = "00:00:00";

RewardedAds* AdvertOnChild0(const SceneObject& object) {
    SceneObject* child = object.GetChild(0);
    return child ? child->GetComponent<RewardedAds>() : nullptr;
}
}  // namespace

ClockFields SplitClock(float t) {
    ClockFields f;
    f.msec = std::trunc((t - std::trunc(t)) * 100.0f);
    f.sec = std::trunc(std::fmod(t, 60.0f));
    f.min = std::trunc(std::fmod(t / 60.0f, 60.0f));
    return f;
}

std::string FormatClock(float min, float sec, float msec) {
    // "%02d:%02d:%02d", without printf: the level clock is formatted every frame it runs.
    std::string text;
    text.reserve(8);
    for (float part : {min, sec, msec}) {
        if (!text.empty()) text += ':';
        // The sign is dropped and each part is padded but never shortened: 2, 5 and 50 give
        // "02:05:50".
        const int v = static_cast<int>(std::fabs(part));
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        if (end - digits < 2) text += '0';
        text.append(digits, end);
    }
    return text;
}

// ---- LevelTimer ----

void LevelTimer::StartStopwatch() { isRunning = true; }

void LevelTimer::StopStopwatch() {
    isRunning = false;
    Log::Info(std::string(connected ? "True" : "False") + "connected");
}

void LevelTimer::ResetStopwatch() { SetClock(0.0f); }

void LevelTimer::SetClock(float t) {
    time = t;
    const ClockFields f = SplitClock(t);
    msec = f.msec;
    sec = f.sec;
    min = f.min;
}

void LevelTimer::ShowReward() {
    if (RewardedAds* ads = AdvertOnChild0(GetSceneObject())) ads->ShowAd();
}

void LevelTimer::Reflect(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("isRunning", isRunning);
    v.Field("msec", msec);
    v.Field("sec", sec);
    v.Field("min", min);
    v.Field("connected", connected);
    v.Field("rewardedLoaded", rewardedLoaded);
}

void LevelTimer::OnFirstStep() {
    // The first timer to start keeps the slot. A later copy destroys its own object and returns
    // before it touches the reference, so the time already counted carries on into the next scene.
    if (LevelTimer* existing = levelTime.Get(); existing && existing != this) {
        GetSceneObject().Destroy();
        return;
    }
    levelTime = this;
    // Only a root object survives a scene load.
    if (GetSceneObject().GetParent()) GetSceneObject().SetParent(nullptr, true);
    GetSceneObject().SetPersistent(true);
}

void LevelTimer::OnFrame() {
    if (isRunning) {
        // Same split as SplitClock. While stopped, the time and its fields keep their last values,
        // so the display goes on showing them.
        const float t = time + static_cast<float>(GetEngine().GetClock().GetFrameDelta());
        msec = std::trunc((t - std::trunc(t)) * 100.0f);
        time = t;
        sec = std::trunc(std::fmod(t, 60.0f));
        min = std::trunc(std::fmod(t / 60.0f, 60.0f));
    }
    RewardedAds* ads = AdvertOnChild0(GetSceneObject());
    // No child 0, or no advert component on it, reads as not loaded.
    rewardedLoaded = ads && ads->rewardedAdLoaded;
}

void LevelTimer::OnDestroy() {
    // A duplicate that destroys itself also comes through here; without the check it would clear
    // the reference to the surviving timer.
    if (levelTime == this) levelTime.Reset();
}

// ---- TimeManager ----

void TimeManager::startTimer() {
    LevelTimer* timer = LevelTimer::levelTime.Get();
    // With no stopwatch the flag stays armed, so a later signal can still start one.
    if (!start || !timer) return;
    // The level is being left (finished, restarted): the clock must stay as the next scene reads it.
    if (SceneLoader::IsTransitionPending(GetEngine())) return;
    timer->isRunning = true;
    start = false;
}

void TimeManager::ResetTimer() {
    LevelTimer* timer = LevelTimer::levelTime.Get();
    // While the flag is armed this does nothing, so a clock value set before the start signal is
    // kept.
    if (start || !timer) return;
    timer->StopStopwatch();
    timer->SetClock(0.0f);
    Show(kResetText);
    start = true;
}

void TimeManager::Reflect(FieldVisitor& v) { v.Field("levelTimerText", levelTimerText); }

void TimeManager::OnFirstStep() {
    // The latest display to start takes the slot, unlike the stopwatch, where the first one stays.
    instance = this;
    Show(kResetText);
}

void TimeManager::OnFrame() {
    const LevelTimer* timer = LevelTimer::levelTime.Get();
    if (!timer) return;
    // Formatting and comparing the text is most of a frame's game cost: only a new reading needs it.
    if (timer->min == m_ShownMin && timer->sec == m_ShownSec && timer->msec == m_ShownMsec) return;
    Show(FormatClock(timer->min, timer->sec, timer->msec));
    // Stored after Show, because Show clears the remembered reading.
    m_ShownMin = timer->min;
    m_ShownSec = timer->sec;
    m_ShownMsec = timer->msec;
}

void TimeManager::Show(const std::string& text) {
    // NaN equals nothing, not even itself, so after a fixed text the next OnFrame is sure to
    // format the clock again. OnFrame then overwrites these with the real reading.
    m_ShownMin = m_ShownSec = m_ShownMsec = kNotAReading;
    if (text == m_ShownText) return;
    m_ShownText = text;
    // The label under the text object, found again only when the object changes.
    SceneObject* object = levelTimerText.Get();
    // An empty label reference is also looked up again, so a label that was not found earlier is
    // retried at the next change of text.
    if (object != m_LabelObject.Get() || !m_Label) {
        m_LabelObject = object;
        m_Label = object ? object->GetComponentInChildren<UiText>(true) : nullptr;
    }
    if (UiText* label = m_Label.Get()) label->SetText(text);
}

VELMAR_REGISTER_COMPONENT(LevelTimer);
VELMAR_REGISTER_METHOD(LevelTimer, ShowReward);
VELMAR_REGISTER_METHOD(LevelTimer, StartStopwatch);
VELMAR_REGISTER_METHOD(LevelTimer, StopStopwatch);
VELMAR_REGISTER_METHOD(LevelTimer, ResetStopwatch);
VELMAR_REGISTER_COMPONENT(TimeManager);
VELMAR_REGISTER_METHOD(TimeManager, startTimer);
VELMAR_REGISTER_METHOD(TimeManager, ResetTimer);

}  // namespace velmar
