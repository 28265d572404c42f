#pragma once
// The results scene's account of the finished run: its split at each checkpoint and the finish with the
// difference to the best run, the sum of the best time of every stretch, whether it was assisted, and what
// the leaderboard made of it.
#include <cstdint>
#include <string>

#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

struct RunSummary;

// The text shown for a summary (empty when it has no splits).
std::string FormatRunSummary(const RunSummary& summary);

class RunSummaryText : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;

    Ref<SceneObject> text;  // holds the UiText written

private:
    uint64_t m_ShownSerial = 0;
};

}  // namespace velmar
