/*
 * Decides whether a submitted score stands by replaying the input track that came with it. The
 * cheap checks come first: the board must belong to a level, and the track must parse, name that
 * level's scene and use the default fixed step. Only then does a second engine run the track step
 * by step and fill a RunCheck. A death, a missing finish or a differing time in it each become a
 * refusal with its own text.
 */
#include "app/run_verifier.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/app.hpp"
#include "game/flow_report.hpp"
#include "game/level_timer.hpp"
#include "platform/class_wide.hpp"
#include "platform/clock.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_track.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

ScoreResult Refuse(std::string reason) { return {false, std::move(reason)}; }

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}

// Pads to two digits: level 3 gives "level03", the form the track's scene name is compared with.
std::string LevelName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", level);
    return name;
}

// Replays the track in an engine of its own. The game's own run is in the middle of a step meanwhile: its
// class-wide fields are kept aside and put back.
RunCheck Resimulate(const InputTrack& track, int level) {
    RunCheck check;
    // Declared before the engine and so destroyed after it: the fields go back only once the
    // replay engine is gone.
    ClassWideFields::Keep keep;
    Engine engine;
    AppOptions options;
    options.level = level;
    options.headless = true;
    options.verification = true;
    options.replayTrack = &track;
    options.fixedStep = track.fixedStep;
    options.seed = track.seed;
    // A run that cannot be prepared returns the default check, which the caller reports as
    // unfinished at step 0.
    if (!PrepareRun(engine, options)) return check;
    const auto* flow = dynamic_cast<const FlowRunReporter*>(engine.GetService<RunReporter>());
    const double step = engine.GetClock().GetFixedStep();
    // A track with EndStep() 200 may replay up to step 249: 200 - 1 + 50.
    const uint64_t last = static_cast<uint64_t>(track.EndStep() - 1 + kVerifyStepsPastTrack);
    while (engine.GetClock().GetStepCount() < last) {
        engine.RunFrame(step, last);
        // Tested before the time scale, so a frame that both finishes the run and stops time
        // counts as a finish. Without a FlowRunReporter no replay can finish.
        if (flow && flow->HasFinished()) {
            check.finished = true;
            break;
        }
        // Paused under the continue panel: this run is over.
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            check.died = true;
            break;
        }
    }
    check.lastStep = static_cast<int64_t>(engine.GetClock().GetStepCount());
    if (const LevelTimer* timer = LevelTimer::levelTime.Get()) check.time = timer->time;
    return check;
}

}  // namespace

ScoreResult VerifySubmittedRun(const ScoreSubmission& submission, RunCheck* o_Check) {
    const int level = GPGSIds::LevelOfBoard(submission.boardId);
    if (level == 0) return Refuse("the board \"" + submission.boardId + "\" is no level's");
    std::string error;
    const std::optional<InputTrack> track = ParseTrack(submission.track, "the submitted track", &error);
    if (!track) return Refuse("its input track cannot be read (" + error + ")");
    if (track->scene != LevelName(level)) {
        return Refuse("its input track is a run of \"" + track->scene + "\", not of level " +
                      std::to_string(level));
    }
    if (track->fixedStep != kDefaultFixedStep) {
        char step[32];
        std::snprintf(step, sizeof step, "%g", track->fixedStep);
        return Refuse(std::string("its input track runs at a fixed step of ") + step +
                      " s; boards take runs at the game's 0.02 s");
    }
    const RunCheck check = Resimulate(*track, level);
    // Handed out before the verdict, so a caller also sees what a refused replay did. The refusals
    // above leave it untouched.
    if (o_Check) *o_Check = check;
    const std::string where = "level " + std::to_string(level);
    if (check.died) {
        return Refuse("replayed, its input track dies in " + where + " at step " +
                      std::to_string(check.lastStep));
    }
    if (!check.finished) {
        return Refuse("replayed, its input track does not reach the finish of " + where +
                      " (it ends at step " + std::to_string(check.lastStep) + ")");
    }
    // The tolerance is inclusive: a claim of 61230 ms passes against a replayed 61180 and fails
    // against 61179. A time with no millisecond value is refused as well.
    const std::optional<int64_t> replayed = ScoreMilliseconds(check.time);
    if (!replayed || std::llabs(*replayed - submission.score) > kVerifyToleranceMs) {
        return Refuse("replayed, its input track finishes " + where + " in " + Seconds(check.time) +
                      ", not in the claimed " + Seconds(static_cast<double>(submission.score) / 1000.0));
    }
    return {true, {}};
}

}  // namespace velmar
