// The local board's check of a submitted time: the run's track is re-simulated headless and the time kept
// only when the replay finishes the board's level in the time claimed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/run_verifier.hpp"
#include "platform/input/input_track.hpp"
#include "platform/log.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VerifiedBoard : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        route = ReadFile(std::string(VELMAR_CONTENT_DIR) + "/tracks/level01.track");
        ASSERT_FALSE(route.empty());
        // The route's own time, as a re-simulation finds it.
        RunCheck check;
        VerifySubmittedRun({0, board, route}, &check);
        ASSERT_TRUE(check.finished);
        routeMs = *ScoreMilliseconds(check.time);
    }

    const std::string board = std::string(GPGSIds::leaderboard_level[0]);
    std::string route;
    int64_t routeMs = 0;
};

TEST_F(VerifiedBoard, TheRecordedRouteIsAcceptedAtItsOwnTime) {
    const ScoreResult result = VerifySubmittedRun({routeMs, board, route});
    EXPECT_TRUE(result.stored) << result.reason;
    // Re-simulating leaves nothing behind that the next check would see.
    EXPECT_TRUE(VerifySubmittedRun({routeMs, board, route}).stored);
}

TEST_F(VerifiedBoard, ATamperedTrackIsRejectedWithAReason) {
    InputTrack track = *ParseTrack(route, "route");
    // The first half of the route: the hero stops short of the finish.
    InputTrack shortened = track;
    shortened.runs.resize(shortened.runs.size() / 2);
    // Every jump taken out: the hero runs into the first wall or pit.
    InputTrack noJumps = track;
    for (TrackRun& run : noJumps.runs)
        for (StepButtonState& b : run.values.buttons) b = StepButtonState{};
    InputTrack otherScene = track;
    otherScene.scene = "level02";
    InputTrack otherStep = track;
    otherStep.fixedStep = 0.01;

    // clang-format off
    const struct { const char* name; ScoreSubmission submission; const char* reason; } cases[] = {
        {"a faster time claimed", {routeMs - 2000, board, route}, "not in the claimed"},
        {"a slower time claimed", {routeMs + 2000, board, route}, "not in the claimed"},
        {"half the route",        {routeMs, board, FormatTrack(shortened)}, "does not reach the finish of level 1"},
        {"no jumps",              {routeMs, board, FormatTrack(noJumps)}, "replayed, its input track"},
        {"another level's run",   {routeMs, board, FormatTrack(otherScene)}, "is a run of \"level02\""},
        {"another step length",   {routeMs, board, FormatTrack(otherStep)}, "fixed step of 0.01 s"},
        {"not a track",           {routeMs, board, "velmar-track 1\nscene level01\n1 x\n"}, "cannot be read"},
        {"no level's board",      {routeMs, "VELMARWORLD1", route}, "is no level's"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const ScoreResult result = VerifySubmittedRun(c.submission);
        EXPECT_FALSE(result.stored) << c.name;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.name << ": " << result.reason;
    }
}

}  // namespace
}  // namespace velmar
