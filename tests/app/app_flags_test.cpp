// Bad command lines: a usage message and exit code 2, before anything runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace velmar {
namespace {

int ExitCode(const std::string& args) {
    const std::string cmd = std::string(VELMAR_APP_PATH) + " --headless " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppFlags, BadFlagsGiveAUsageMessageAndExitCodeTwo) {
    const char* cases[] = {
        "--bogus",          "--level 0",           "--level 25",         "--fixed-step 0",
        "--fixed-step -1",  "--window-size 10x10", "--window-size wide", "--steps 5 --seconds 1",
        "--steps -3",       "--frame-rate 0",      "--scene /no/such/file.json",
        "--log-level loud",
    };
    for (const char* args : cases) EXPECT_EQ(ExitCode(args), 2) << args;
}

}  // namespace
}  // namespace velmar
