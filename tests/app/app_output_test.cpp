// What a run leaves behind is written whole or not at all: on a full disk --report, --screenshot and
// --record fail with a message and exit code 1, and the file that was there before is kept.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

}  // namespace
}  // namespace velmar
