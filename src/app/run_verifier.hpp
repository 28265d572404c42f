#pragma once
// The local leaderboard's check of a submitted time: the run's input track is re-simulated headless, in an
// engine of its own with nothing of the player's data, from the step the run began at, one fixed step per
// frame. The time is kept only when the replay crosses the finish line of the board's level and its
// stopwatch agrees with the time claimed. A server would run the same check (see the README).
#include <cstdint>
#include <string>

#include "platform/services/game_services_client.hpp"

namespace velmar {

// How far a claimed time may lie from the re-simulated one: the stopwatch adds frame times, so a run
// played at another frame rate starts and stops it up to a fixed step earlier or later, and its float sum
// rounds differently over a long run.
inline constexpr int64_t kVerifyToleranceMs = 50;

// Steps of neutral input a replay may run past the end of its track before it must have finished.
inline constexpr int64_t kVerifyStepsPastTrack = 50;

// What the re-simulation found (for the verdict's reason, and tests).
struct RunCheck {
    bool finished = false;
    bool died = false;
    int64_t lastStep = 0;  // the step the replay stopped at
    float time = 0.0f;     // its stopwatch at the finish
};

// Accepts or refuses a submission with the reason a player can read.
ScoreResult VerifySubmittedRun(const ScoreSubmission& submission, RunCheck* check = nullptr);

}  // namespace velmar
