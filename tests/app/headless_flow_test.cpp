// The headless app on the flow course: a run that jumps the needle reaches the finish and ends once the
// results scene has loaded; a run that only holds right dies at the needle, and the paused game still ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/services/local_game_services.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

const std::string kApp = VELMAR_APP_PATH;
const std::string kContent = VELMAR_CONTENT_DIR;

nlohmann::json RunFlowCourse(const std::string& track, const std::string& name) {
    const std::string dir = ::testing::TempDir();
    const std::string report = dir + name + ".json";
    const std::string cmd = kApp + " --headless --scene " + kContent +
                            "/scenes/course_flow.json --seconds 12" + " --input " + kContent + "/tracks/" +
                            track + " --data-dir " + dir + name + "_data --report " + report + " > " +
                            report + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    EXPECT_TRUE(in) << "no report " << report;
    return in ? nlohmann::json::parse(in) : nlohmann::json{};
}

TEST(HeadlessFlow, JumpingTheNeedleFinishesAndEndsAtTheResults) {
    const nlohmann::json r = RunFlowCourse("course_flow_finish.track", "flow_finish");
    EXPECT_EQ(r["scene"]["name"], "results");
    EXPECT_EQ(r["finished"], true);
    EXPECT_EQ(r["deaths"], 0);
    EXPECT_EQ(r["dead"], false);
    // About 4.5 s of running from the first input to the finish line; the run stops well before 12 s.
    EXPECT_GT(r["level_time"].get<double>(), 4.0);
    EXPECT_LT(r["level_time"].get<double>(), 5.5);
    EXPECT_LT(r["steps"].get<int>(), 600);
}

TEST(HeadlessFlow, RunningIntoTheNeedleDiesAndThePausedRunStillEnds) {
    const nlohmann::json r = RunFlowCourse("course_flow_right.track", "flow_needle");
    EXPECT_EQ(r["scene"]["name"], "course_flow");
    EXPECT_EQ(r["finished"], false);
    EXPECT_EQ(r["dead"], true);
    EXPECT_EQ(r["deaths"], 1);
    // Paused under the continue panel: no steps after the death pause.
    EXPECT_LT(r["steps"].get<int>(), 300);
}

// A headless finish stores what the windowed one stores: the results scene has rated the run (best time,
// stars) and put the time on the level's board before the run ends, even where the track ends at the finish.
TEST(HeadlessFlow, AFinishedLevelStoresItsResultsBeforeTheRunEnds) {
    const std::string dir = ::testing::TempDir() + "velmar_headless_results";
    std::filesystem::remove_all(dir);
    const std::string report = dir + "/run.json";
    std::filesystem::create_directories(dir);
    const std::string cmd = kApp + " --headless --level 1 --input " + kContent +
                            "/tracks/level01.track --data-dir " + dir + "/data --report " + report + " > " +
                            report + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    ASSERT_TRUE(in);
    const nlohmann::json r = nlohmann::json::parse(in);
    EXPECT_EQ(r["scene"]["name"], "results");
    EXPECT_EQ(r["finished"], true);

    Log::SetEchoToStderr(false);
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir + "/data");
    EXPECT_NEAR(prefs->GetFloat("Leveltime1"), r["level_time"].get<double>(), 1e-4);
    EXPECT_EQ(prefs->GetInt("levelstars1"), 3);
    LocalGameServices boards(dir + "/data", MakeGameServicesCatalogue());
    const std::vector<LeaderboardRow> rows = boards.GetLeaderboard(GPGSIds::leaderboard_level[0], 5);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, ScoreMilliseconds(prefs->GetFloat("Leveltime1")).value_or(-1));
}

// --hash-trace: one line per hashed step, ending on the report's hash, so two builds' runs can be compared
// for the first step where they part (scripts/determinism).
TEST(HeadlessFlow, TheHashTraceHasAStepPerLineAndEndsOnTheReportedHash) {
    const std::string dir = ::testing::TempDir() + "velmar_hash_trace";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = kApp + " --headless --scene " + kContent + "/scenes/course_walk.json --input " +
                            kContent + "/tracks/walk_and_jump.track --data-dir " + dir + "/data --report " +
                            dir + "/run.json --hash-trace " + dir + "/run.trace > " + dir + "/run.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream report(dir + "/run.json");
    const nlohmann::json r = nlohmann::json::parse(report);
    std::ifstream trace(dir + "/run.trace");
    std::string line, last;
    uint64_t lines = 0, previousStep = 0;
    while (std::getline(trace, line)) {
        ++lines;
        const uint64_t step = std::stoull(line.substr(0, line.find(' ')));
        EXPECT_GT(step, previousStep) << line;
        previousStep = step;
        last = line;
    }
    EXPECT_EQ(lines, r["steps"].get<uint64_t>());
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.substr(last.find(' ') + 1, 16), r["hash"].get<std::string>()) << last;
}

}  // namespace
}  // namespace velmar
