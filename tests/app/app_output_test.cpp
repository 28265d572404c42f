// What a run leaves behind is written whole or not at all: on a full disk --report, --screenshot, --record
// and --audio-out fail with a message and exit code 1, and the file that was there before is kept.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmar {
namespace {

namespace fs = std::filesystem;

const std::string kApp = VELMAR_APP_PATH;
const std::string kContent = VELMAR_CONTENT_DIR;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AppOutput, AFullDiskFailsTheRunAndKeepsTheOldFile) {
    const fs::path dir = fs::path(::testing::TempDir()) / "velmar_full_disk";
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* flag;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"--report", "run.json", "Cannot write the report file"},
        {"--screenshot", "shot.png", "Cannot write PNG"},
        {"--record", "run.track", "Cannot write the input track"},
        {"--audio-out", "run.wav", "Cannot write the audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        const fs::path target = dir / c.file;
        std::ofstream(target) << "the previous run's file";
        const fs::path log = dir / (std::string(c.file) + ".log");
        // A file-size limit of zero stands in for a full disk: every larger write fails (EFBIG).
        // (The log goes through a pipe, to a writer outside the limit.)
        const std::string cmd = "set -o pipefail; (trap '' XFSZ; ulimit -f 0; exec timeout 120 " + kApp +
                                " --headless --scene " + kContent +
                                "/scenes/course_walk.json --steps 30 --data-dir " + (dir / "data").string() +
                                " " + c.flag + " " + target.string() + ") 2>&1 | cat > " + log.string();
        const int status = std::system(("bash -c \"" + cmd + "\"").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << cmd;
        EXPECT_EQ(WEXITSTATUS(status), 1) << ReadFile(log);
        EXPECT_NE(ReadFile(log).find(c.message), std::string::npos) << ReadFile(log);
        EXPECT_EQ(ReadFile(target), "the previous run's file");
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    }
}

// --audio-out records what the mixer played in a headless run: the level's music from the first frame on.
TEST(AppOutput, AudioOutWritesTheRunsMixAsAWaveFileAndNeedsHeadless) {
    const fs::path dir = fs::path(::testing::TempDir()) / "velmar_audio_out";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path wav = dir / "level.wav";
    const std::string cmd = "timeout 120 " + kApp + " --headless --level 1 --steps 100 --data-dir " +
                            (dir / "data").string() + " --audio-out " + wav.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string bytes = ReadFile(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // 100 steps of 0.02 s at 44.1 kHz, 2 bytes a sample, within a frame.
    const double seconds = static_cast<double>(bytes.size() - 44) / 2.0 / 44100.0;
    EXPECT_NEAR(seconds, 2.0, 1.0 / 30.0);
    int loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto v =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        loud += v > 3000 || v < -3000;
    }
    EXPECT_GT(loud, 1000) << "the music is in it";
    const int windowed =
        std::system((kApp + " --audio-out " + (dir / "w.wav").string() + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(windowed));
    EXPECT_EQ(WEXITSTATUS(windowed), 2) << "a window plays its sound; only a headless run records it";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmar
