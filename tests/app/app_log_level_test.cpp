// The console of a game run: info lines only when asked for with --log-level info, warnings and errors by
// default, each line tagged with its level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace velmar {
namespace {

std::string Console(const std::string& name, const std::string& extra) {
    const std::string dir = ::testing::TempDir();
    const std::string log = dir + name + ".log";
    const std::string cmd = std::string(VELMAR_APP_PATH) + " --headless --scene " + VELMAR_CONTENT_DIR +
                            "/scenes/course_flow.json --steps 60 --data-dir " + dir + name + "_data " +
                            extra + " > " + log + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AppLogLevel, PlayingShowsNoInfoLinesUnlessAsked) {
    const std::string quiet = Console("log_default", "");
    EXPECT_EQ(quiet.find("Ad loaded."), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("info: "), std::string::npos) << quiet;

    const std::string all = Console("log_info", "--log-level info");
    // The system's own texts, unchanged after their tag.
    EXPECT_NE(all.find("info: Ad loaded.\n"), std::string::npos) << all;
    EXPECT_NE(all.find("info: the tip index is"), std::string::npos) << all;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        const bool tagged =
            line.rfind("info: ", 0) == 0 || line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0;
        EXPECT_TRUE(tagged) << line;
    }
}

// A level played to its finish: the finish sound is one of the game's own, so the console has no complaint
// about a clip the audio device lacks (it had none of its synthesised sounds once).
TEST(AppLogLevel, ALevelRunFindsEverySoundItPlays) {
    const std::string dir = ::testing::TempDir();
    const std::string log = dir + "log_level_sounds.log";
    const std::string cmd = std::string(VELMAR_APP_PATH) + " --headless --level 1 --input " +
                            VELMAR_CONTENT_DIR + "/tracks/level01.track --steps 1200 --data-dir " + dir +
                            "log_sounds_data > " + log + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("Unknown audio clip"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace velmar
