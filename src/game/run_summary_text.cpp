/*
 * Writes the recorder's summary of a run into one text object. Each frame OnFrame compares the
 * summary's serial with the last one it handled, and only on a change does FormatRunSummary build
 * the whole text anew.
 */
#include "game/run_summary_text.hpp"

#include "game/run_recorder.hpp"
#include "game/split_display.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {

std::string FormatRunSummary(const RunSummary& summary) {
    if (summary.splits.empty()) return {};
    std::string out = "Splits\n";
    for (const RunSummary::Row& row : summary.splits)
        out += FormatSplitLine(row.label, row.time, row.delta ? &*row.delta : nullptr) + "\n";
    // Optional parts add their line only when they are set, so a plain run ends after its splits.
    if (summary.sumOfBest) out += FormatSplitLine("Sum of best", *summary.sumOfBest, nullptr) + "\n";
    if (summary.newBestRun) out += "New best run: it is your ghost now\n";
    if (summary.assisted) out += "Assisted (game speed " + std::to_string(summary.gameSpeed) + " %)\n";
    if (summary.continued) out += "Continued at a checkpoint\n";
    if (!summary.board.empty()) out += summary.board + "\n";
    return out;
}

void RunSummaryText::Reflect(FieldVisitor& v) { v.Field("text", text); }

void RunSummaryText::OnFrame() {
    const RunRecorder* recorder = RunRecorder::Find(GetEngine());
    // m_ShownSerial starts at 0, so a summary with serial 0 counts as shown already and leaves the
    // label as it is.
    if (!recorder || recorder->GetSummary().serial == m_ShownSerial) return;
    m_ShownSerial = recorder->GetSummary().serial;
    SceneObject* object = text.Get();
    if (UiText* label = object ? object->GetComponentInChildren<UiText>(true) : nullptr)
        label->SetText(FormatRunSummary(recorder->GetSummary()));
}

VELMAR_REGISTER_COMPONENT(RunSummaryText);

}  // namespace velmar
