// The headless app on the walking course: the scripted track makes the hero walk and jump onto the
// platform, and a run recorded with --record replays at another frame rate to the same state hash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace velmar {
namespace {

const std::string kApp = VELMAR_APP_PATH;
const std::string kContent = VELMAR_CONTENT_DIR;
const std::string kCourse = kContent + "/scenes/course_walk.json";
const std::string kTrack = kContent + "/tracks/walk_and_jump.track";
// The platform's top; the floor's is 0. Standing capsules have their middle 1 above the surface.
constexpr float kPlatformTop = 3.0f;
constexpr float kPlatformLeftEdge = 25.0f;

nlohmann::json RunHeadless(const std::string& args, const std::string& report) {
    const std::string cmd = kApp + " --headless --scene " + kCourse + " " + args + " --report " + report +
                            " > " + report + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    EXPECT_TRUE(in) << "no report " << report;
    return in ? nlohmann::json::parse(in) : nlohmann::json{};
}

TEST(HeadlessCourse, WalkAndJumpTrackMovesTheHeroOntoThePlatform) {
    const std::string dir = ::testing::TempDir();
    const nlohmann::json r = RunHeadless(
        "--steps 1000 --input " + kTrack + " --record " + dir + "walk_rec.track", dir + "walk.json");
    ASSERT_TRUE(r.contains("hero"));
    EXPECT_EQ(r["scene"]["name"], "course_walk");
    EXPECT_GE(r["steps"].get<int>(), 1000);  // the track's 20 s
    const auto& hero = r["hero"];
    // It moved from x = 0 past the platform's edge and stands on top: reachable only by jumping.
    EXPECT_GT(hero["position"][0].get<float>(), kPlatformLeftEdge + 1.0f);
    EXPECT_NEAR(hero["position"][1].get<float>(), kPlatformTop + 1.0f, 0.01f);
    EXPECT_TRUE(hero["grounded"].get<bool>());
    EXPECT_EQ(hero["sprite_state"], "Idle");

    // The same 1000 steps, played from the hand-written track and from the recording at another frame rate.
    const nlohmann::json original = RunHeadless("--steps 1000 --input " + kTrack, dir + "walk_1000.json");
    const nlohmann::json replay = RunHeadless(
        "--steps 1000 --input " + dir + "walk_rec.track --frame-rate 100", dir + "walk_replay.json");
    EXPECT_EQ(original["steps"], 1000);
    EXPECT_EQ(replay["steps"], 1000);
    EXPECT_EQ(replay["hash"], original["hash"]);
    EXPECT_EQ(replay["hero"]["position"], original["hero"]["position"]);
}

TEST(HeadlessCourse, ReplaysStopAtExactlyTheirLastStepWhateverTheFrameRate) {
    const std::string dir = ::testing::TempDir();
    const nlohmann::json recorded = RunHeadless(
        "--steps 600 --input " + kTrack + " --record " + dir + "walk600.track", dir + "walk600.json");
    ASSERT_EQ(recorded["steps"], 600);
    // 37 Hz frames run one or two steps each; without a limit the replay ends with its track.
    for (const char* rate : {"37", "60", "144"}) {
        const nlohmann::json replay =
            RunHeadless(std::string("--input ") + dir + "walk600.track --frame-rate " + rate, dir + "r600.json");
        EXPECT_EQ(replay["steps"], 600) << rate;
        EXPECT_EQ(replay["hash"], recorded["hash"]) << rate;
    }
}

TEST(HeadlessCourse, ABadTrackIsReportedWithItsLineAndTheRunFails) {
    const std::string dir = ::testing::TempDir();
    const std::string bad = dir + "bad.track";
    std::ofstream(bad) << "velmar-track 1\nscene course_walk\nseed 1\nfixed_step 0.02\naxes Horizontal\n"
                          "buttons Jump\n1 10 zero\n";
    const std::string cmd =
        kApp + " --headless --scene " + kCourse + " --input " + bad + " > " + bad + ".log 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::ifstream log(bad + ".log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("bad.track:7"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmar
