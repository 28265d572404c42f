/*
 * Each frame polls the recorder's last split and compares its serial with m_ShownSerial. A new one
 * is formatted, coloured and given a deadline in m_HideAt, and the first frame past that deadline
 * clears the text.
 */
#include "game/split_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/run_recorder.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {

// The sign is chosen before rounding, so 0 gives "+0.00" and -0.004 gives "-0.00".
std::string FormatSplitDelta(float delta) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%c%.2f", delta < 0.0f ? '-' : '+', static_cast<double>(std::fabs(delta)));
    return buf;
}

std::string FormatSplitLine(const std::string& label, float time, const float* delta) {
    // Cut to hundredths as the stopwatch shows them, not rounded.
    const unsigned long hundredths =
        static_cast<unsigned long>(std::floor(std::max(static_cast<double>(time), 0.0) * 100.0));
    char clock[48];
    // 75.389 s is cut to 7538 hundredths: 7538 / 6000 = 1 minute, 75 % 60 = 15 seconds, remainder
    // 38, so "1:15.38". Minutes don't roll over into hours.
    std::snprintf(clock, sizeof clock, "%lu:%02lu.%02lu", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    std::string line = label + "  " + clock;
    if (delta) line += "  " + FormatSplitDelta(*delta);
    return line;
}

void SplitDisplay::Reflect(FieldVisitor& v) {
    v.Field("splitText", splitText);
    v.Field("showSeconds", showSeconds);
    v.Field("aheadColor", aheadColor);
    v.Field("behindColor", behindColor);
    v.Field("plainColor", plainColor);
}

void SplitDisplay::OnFrame() {
    SceneObject* object = splitText.Get();
    UiText* text = object ? object->GetComponentInChildren<UiText>(true) : nullptr;
    // Returns before the serial is stored, so a split that arrives without a text element stays
    // pending.
    if (!text) return;
    const double now = GetEngine().GetClock().GetRealTime();
    const RunRecorder* recorder = RunRecorder::Find(GetEngine());
    if (recorder && recorder->GetLastSplit().serial != m_ShownSerial) {
        const SplitNews& split = recorder->GetLastSplit();
        // Stored even when the label is empty, so such a split is passed over once and leaves the
        // current text alone.
        m_ShownSerial = split.serial;
        if (!split.label.empty()) {
            const float* delta = split.delta ? &*split.delta : nullptr;
            text->SetText(FormatSplitLine(split.label, split.time, delta));
            // An exact tie counts as ahead.
            text->m_Color = !delta ? plainColor : (*delta <= 0.0f ? aheadColor : behindColor);
            m_HideAt = now + static_cast<double>(showSeconds);
            m_Showing = true;
        }
    }
    if (m_Showing && now >= m_HideAt) {
        text->SetText("");
        m_Showing = false;
    }
}

VELMAR_REGISTER_COMPONENT(SplitDisplay);

}  // namespace velmar
