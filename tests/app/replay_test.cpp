// Replays through the headless app: a track on its own plays the scene it was recorded in, and a track
// whose step length differs from a given --fixed-step is refused instead of silently winning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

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
    const AppRun named = RunApp("named", "--scene " + kContent + "/scenes/course_walk.json --input " +
                                             kContent + "/tracks/walk_and_jump.track");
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

// The assist slows the clock the game runs at, not the physics step: at half speed a route takes twice the
// frames and goes through the same states. (The transition to the results waits in real time, as the scene
// loader's transitions do, so the steps after the finish differ in number.)
TEST(Replay, AssistAtHalfSpeedGivesTheSameRunAsFullSpeed) {
    const std::string track = "--input " + kContent + "/tracks/level02.track --trace ";
    const std::string dir = ::testing::TempDir();
    const AppRun full = RunApp("speed100", track + dir + "speed100.jsonl");
    const AppRun half = RunApp("speed50", track + dir + "speed50.jsonl --game-speed 50");
    ASSERT_EQ(full.exitCode, 0) << full.log;
    ASSERT_EQ(half.exitCode, 0) << half.log;
    EXPECT_EQ(half.report["finished"], true);
    // The level clock counts game time: the same run, give or take the frame it started and ended in.
    EXPECT_NEAR(half.report["level_time"].get<double>(), full.report["level_time"].get<double>(), 0.04);
    // Step by step through the same states up to the finish, the step the level clock stops at.
    auto toFinish = [](const std::string& file) {
        std::ifstream in(file);
        std::vector<nlohmann::json> steps;
        for (std::string line; std::getline(in, line);) steps.push_back(nlohmann::json::parse(line));
        if (steps.empty()) return steps;
        const nlohmann::json stopped = steps.back()["level_time"];
        size_t finish = 0;
        while (finish < steps.size() && steps[finish]["level_time"] != stopped) ++finish;
        steps.resize(finish + 1);
        return steps;
    };
    const std::vector<nlohmann::json> a = toFinish(dir + "speed100.jsonl");
    const std::vector<nlohmann::json> b = toFinish(dir + "speed50.jsonl");
    ASSERT_GT(a.size(), 500u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i]["step"], b[i]["step"]);
        ASSERT_EQ(a[i]["hash"], b[i]["hash"]) << "step " << a[i]["step"];
    }
}

std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// --trace: one JSON line per step; its hashes are the hash trace's, and its last line is the report.
TEST(Replay, ATraceOfARouteMatchesTheReportAtItsLastStepAndTheStepHashes) {
    const std::string dir = ::testing::TempDir() + "velmar_replay_trace/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const AppRun run = RunApp("trace", "--input " + kContent + "/tracks/walk_and_jump.track --trace " + dir +
                                           "walk.jsonl --hash-trace " + dir + "walk.hashes");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::vector<std::string> trace = Lines(dir + "walk.jsonl");
    const std::vector<std::string> hashes = Lines(dir + "walk.hashes");
    ASSERT_EQ(trace.size(), run.report["steps"].get<size_t>());
    ASSERT_EQ(trace.size(), hashes.size());
    nlohmann::json line;
    for (size_t i = 0; i < trace.size(); ++i) {
        line = nlohmann::json::parse(trace[i]);
        const std::string& h = hashes[i];
        ASSERT_EQ(line["step"].get<uint64_t>(), std::stoull(h.substr(0, h.find(' ')))) << trace[i];
        ASSERT_EQ(line["hash"], h.substr(h.find(' ') + 1, 16)) << trace[i];
    }
    const nlohmann::json& hero = run.report["hero"];
    // Both hold the same floats, each written in its own way.
    auto floats = [](const nlohmann::json& list) { return list.get<std::vector<float>>(); };
    EXPECT_EQ(line["hash"], run.report["hash"]);
    EXPECT_EQ(floats(line["position"]), floats(hero["position"]));
    EXPECT_EQ(floats(line["velocity"]), floats(hero["velocity"]));
    EXPECT_EQ(line["grounded"], hero["grounded"]);
    EXPECT_EQ(line["sprite_state"], hero["sprite_state"]);
    EXPECT_EQ(line["running_module"], hero["running_module"]);
    EXPECT_EQ(line["squished"], false);
    EXPECT_EQ(line["rotation"].size(), 4u);
    EXPECT_TRUE(line["level_time"].is_null()) << "the course has no stopwatch";

    // On a level: the ground under the hero by name, and the level clock up to the time the results keep.
    const AppRun level =
        RunApp("trace_level", "--input " + kContent + "/tracks/level02.track --trace " + dir + "level.jsonl");
    ASSERT_EQ(level.exitCode, 0) << level.log;
    const std::vector<std::string> levelTrace = Lines(dir + "level.jsonl");
    ASSERT_FALSE(levelTrace.empty());
    std::set<std::string> grounds;
    float clock = 0.0f;
    for (const std::string& text : levelTrace) {
        const nlohmann::json l = nlohmann::json::parse(text);
        if (l.contains("ground") && l["ground"].is_string()) grounds.insert(l["ground"].get<std::string>());
        ASSERT_GE(l["level_time"].get<float>(), clock) << text;
        clock = l["level_time"].get<float>();
    }
    EXPECT_TRUE(grounds.contains("Ground") && grounds.contains("Ramp"));
    EXPECT_EQ(clock, level.report["level_time"].get<float>());
}

}  // namespace
}  // namespace velmar
