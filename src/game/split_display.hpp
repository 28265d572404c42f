#pragma once
// The split under the stopwatch: as the hero reaches a checkpoint (and the finish) it shows the point, the
// level clock there and the difference to the best run at that point, green when ahead and red when behind,
// for a few seconds of real time.
#include <cstdint>
#include <string>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

// "-0.42" / "+1.07": a split's difference to the best run, in seconds.
std::string FormatSplitDelta(float delta);
// "Checkpoint 2  0:12.48  -0.42" (without a best run to compare, no difference).
std::string FormatSplitLine(const std::string& label, float time, const float* delta);

class SplitDisplay : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;

    Ref<SceneObject> splitText;  // holds the UiText the split is written in
    float showSeconds = 3.0f;    // real seconds a split stays on screen
    Color aheadColor{0.35f, 0.95f, 0.4f, 1.0f};
    Color behindColor{1.0f, 0.35f, 0.3f, 1.0f};
    Color plainColor{1.0f, 1.0f, 1.0f, 1.0f};

private:
    uint64_t m_ShownSerial = 0;
    double m_HideAt = 0.0;
    bool m_Showing = false;
};

}  // namespace velmar
