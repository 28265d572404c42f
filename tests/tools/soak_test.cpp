// The soak tool: a short soak of a level and a course passes with one row each, and a hero boxed in so that
// it cannot move under any input is caught as a softlock, with the seed that replays it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace velmar {
namespace {

struct Output {
    int code = -1;
    std::string text;
};

Output RunSoak(const std::string& args) {
    Output out;
    const std::string cmd = std::string(VELMAR_SOAK_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out.text += buf;
    const int status = pclose(p);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(Soak, AShortSoakOfALevelAndACoursePasses) {
    const std::string content = VELMAR_CONTENT_DIR;
    const Output out = RunSoak("--hours 0.01 --seed 7 1 " + content + "/scenes/course_flow.json");
    EXPECT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("| 1 | 7 | 0.010 | 1800 |"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("course_flow.json | 8 | 0.010 | 1800 |"), std::string::npos) << out.text;
}

TEST(Soak, AHeroThatCannotMoveIsASoftlock) {
    const Output out =
        RunSoak("--hours 0.02 --seed 3 " + std::string(VELMAR_FIXTURE_DIR) + "/soak/boxed_in.json");
    EXPECT_EQ(out.code, 1) << out.text;
    EXPECT_NE(out.text.find("softlock: the hero has not moved for 30 s under input"), std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("boxed_in.json | 3 |"), std::string::npos) << out.text;
}

TEST(Soak, BadArgumentsAreAUsageError) {
    for (const char* args : {"", "--hours nan 1", "--hours 0 1", "--seed -1 1", "--bogus 1"}) {
        EXPECT_EQ(RunSoak(args).code, 2) << args;
    }
}

}  // namespace
}  // namespace velmar
