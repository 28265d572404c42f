// Replays through the headless app: a track on its own plays the scene it was recorded in, and a track
// whose step length differs from a given --fixed-step is refused instead of silently winning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace velmar {
namespace {

const std::string kApp = VELMAR_APP_PATH;
const std::string kContent = VELMAR_CONTENT_DIR;

struct AppRun {
    int exitCode = -1;
    nlohmann::json report;
    std::string log;
};

AppRun RunApp(const std::string& name, const std::string& args) {
    const std::string dir = ::testing::TempDir() + "velmar_replay_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = kApp + " --headless " + args + " --data-dir " + dir + "/data --report " + dir +
                            "/run.json > " + dir + "/run.log 2>&1";
    AppRun run;
    run.exitCode = std::system(cmd.c_str());
    std::ifstream log(dir + "/run.log");
    run.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    std::ifstream report(dir + "/run.json");
    if (report) run.report = nlohmann::json::parse(report);
    return run;
}

TEST(Replay, ATrackOnItsOwnPlaysTheSceneItWasRecordedIn) {
    // clang-format off
    const struct { const char* track; const char* endScene; bool finished; } cases[] = {
        {"level01.track", "results", true},                 // a level: as --level starts it, to its results
        {"walk_and_jump.track", "course_walk", false},      // a course by name
        {"course_moves.track", "results", true},            // a scene file path from the repository's root
    };
    // clang-format on
    for (const auto& c : cases) {
        const AppRun run = RunApp(c.track, "--input " + kContent + "/tracks/" + c.track);
        ASSERT_EQ(run.exitCode, 0) << c.track << "\n" << run.log;
        EXPECT_EQ(run.report["scene"]["name"], c.endScene) << c.track;
        EXPECT_EQ(run.report["finished"], c.finished) << c.track;
    }
    // The same as naming the scene: the same run to the bit.
    const AppRun named =
        RunApp("named", "--scene " + kContent + "/scenes/course_walk.json --input " + kContent +
                            "/tracks/walk_and_jump.track");
    const AppRun own = RunApp("own", "--input " + kContent + "/tracks/walk_and_jump.track");
    EXPECT_EQ(own.report["hash"], named.report["hash"]);
    EXPECT_EQ(own.report["steps"], named.report["steps"]);
}

TEST(Replay, AGivenFixedStepThatDiffersFromTheTracksIsRefused) {
    const std::string track = kContent + "/tracks/walk_and_jump.track";
    const AppRun refused = RunApp("step_refused", "--fixed-step 0.01 --input " + track);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.log.find("walk_and_jump.track: the track was recorded with fixed_step 0.02 s, not the "
                               "--fixed-step 0.01 given"),
              std::string::npos)
        << refused.log;
    EXPECT_TRUE(refused.report.is_null()) << "no run, no report";
    // The same step length given is no conflict.
    EXPECT_EQ(RunApp("step_same", "--fixed-step 0.02 --input " + track).exitCode, 0);
}

TEST(Replay, ATrackWhoseSceneCannotBeFoundSaysSo) {
    const std::string dir = ::testing::TempDir();
    const std::string track = dir + "lost.track";
    std::ofstream(track) << "velmar-track 1\nscene course_nowhere\nseed 1\nfixed_step 0.02\naxes\nbuttons\n";
    const AppRun run = RunApp("lost", "--input " + track);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.log.find("lost.track: the track's scene \"course_nowhere\" is no scene of the game"),
              std::string::npos)
        << run.log;
}

}  // namespace
}  // namespace velmar
