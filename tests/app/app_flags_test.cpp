// Bad command lines: a usage message and exit code 2, before anything runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace velmar {
namespace {

int ExitCode(const std::string& args) {
    // Some of these used to run forever: a hang fails the case (timeout's 124) instead of the whole suite.
    const std::string cmd =
        "timeout 60 " + std::string(VELMAR_APP_PATH) + " --headless " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppFlags, BadFlagsGiveAUsageMessageAndExitCodeTwo) {
    // clang-format off
    const char* cases[] = {
        "--bogus",          "--level 0",           "--level 25",         "--fixed-step 0",
        "--fixed-step -1",  "--window-size 10x10", "--window-size wide", "--steps 5 --seconds 1",
        "--steps -3",       "--frame-rate 0",      "--scene /no/such/file.json",
        "--log-level loud",
        // No step would ever fall due, or one frame would run millions of steps: runs that never ended.
        "--frame-rate nan", "--frame-rate 1e300",  "--fixed-step 1e308 --steps 50", "--fixed-step 1e-9",
        "--fixed-step nan", "--seconds nan",       "--seconds inf",      "--steps 99999999999999999999",
        // Wrapped round or clamped silently before.
        "--seed -1",        "--seed 18446744073709551616", "--seed 12abc", "--window-size 1280x720x3",
        // A FIFO or device blocks the start-up or never ends; a device node is no target for a file.
        "--input /dev/zero", "--scene /dev/zero", "--record /dev/null", "--report /dev/full",
        "--screenshot /dev/full",
    };
    // clang-format on
    for (const char* args : cases) EXPECT_EQ(ExitCode(args), 2) << args;
}

}  // namespace
}  // namespace velmar
