// velmar-reach: measures the hero's reach with the game's own hero and prints the level plan's reach table.
//   velmar-reach
#include <cstdio>
#include <string>

#include "reach/reach.hpp"

namespace {

// An empty value means the arc never came down through that landing height, so a jump that peaks
// at 5 gets a dash under +8 but a number under +4.
std::string Cell(const std::optional<float>& v) {
    if (!v) return "–";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", *v);
    return b;
}

// The four distances print in the order of kLandingRises (0, +4, +8, −8), so the header in main
// must keep the same order. The note lands after the last bar, outside the table's columns.
void Row(const std::string& name, const velmar::reach::Arc& arc, const std::string& note = "") {
    std::printf("| %s | %.2f | %.1f | %s | %s | %s | %s | %.2f s | %.1f |%s\n", name.c_str(), arc.maxHeight,
                arc.apexDistance, Cell(arc.distance[0]).c_str(), Cell(arc.distance[1]).c_str(),
                Cell(arc.distance[2]).c_str(), Cell(arc.distance[3]).c_str(), arc.airTime, arc.takeoffSpeed,
                note.c_str());
}

}  // namespace

int main() {
    using namespace velmar::reach;
    std::string error;
    std::printf(
        "| Move | Max height | Apex at | Flat | Δh +4 | Δh +8 | Δh −8 | Air time | Take-off speed |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const MoveSpec& move : TableMoves()) {
        // Measure only ever sets the error and doesn't clear it, so the first failing move ends
        // the run, with the rows before it already printed.
        const Arc arc = Measure(move, error);
        if (!error.empty()) {
            std::fprintf(stderr, "velmar-reach: %s\n", error.c_str());
            return 1;
        }
        Row(move.name, arc);
    }
    int step = 0;
    // Tries each re-press step from 1 to 40 in a fresh world and hands back the step that gave the
    // highest arc.
    const Arc bound = MeasureRepressBound(step, error);
    if (!error.empty()) {
        std::fprintf(stderr, "velmar-reach: %s\n", error.c_str());
        return 1;
    }
    Row("double jump, same-step re-press (bound)", bound,
        " re-pressed at step " + std::to_string(step) + " after the take-off");
    const GroundDash dash = MeasureGroundDash(error);
    const Cruise walk = MeasureCruise(false, error);
    const Cruise sprint = MeasureCruise(true, error);
    // One check covers all three measurements, since none of them clears an error left by another.
    if (!error.empty()) {
        std::fprintf(stderr, "velmar-reach: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "\nground dash from %.1f: back to the walk limit after %.2f s and %.1f units, %.1f ahead of "
        "running\n",
        dash.runSpeed, dash.seconds, dash.distance, dash.gainOverRun);
    std::printf("cruise on flat ground: walk %.1f-%.1f (mean %.2f), sprint %.1f-%.1f (mean %.2f)\n", walk.low,
                walk.high, walk.mean, sprint.low, sprint.high, sprint.mean);
    return 0;
}
