/*
 * Checks the two ways a log line goes: into the capture that Log::Lines returns, which keeps each
 * line, and out to the echo, which drops lines below a level and folds runs of identical ones.
 * Log's state is shared by the whole program, so the fixture sets it up before each test and puts
 * it back after. A folded run's count appears only when a different line or Log::Flush ends the
 * run, so a test that ends on a possible repeat flushes before it compares.
 */
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar {
namespace {

// Echoes into a list instead of stderr; restores the test defaults after.
class LogEchoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        Log::SetEchoSink([this](const std::string& line) { echoed.push_back(line); });
        Log::SetEchoToStderr(true);
        Log::SetEchoLevel(LogLevel::Info);
    }
    void TearDown() override {
        // Echoing goes off before the sink is removed, so no line can slip to stderr in between.
        Log::SetEchoToStderr(false);
        // The sink holds `this`, and the fixture is destroyed after each test, so it must not stay
        // installed.
        Log::SetEchoSink({});
        Log::SetEchoLevel(LogLevel::Info);
        Log::Clear();
    }
    std::vector<std::string> echoed;
};

TEST_F(LogEchoTest, EveryLineCarriesItsLevelAndKeepsItsText) {
    Log::Info("the tip index is3");
    Log::Warning("Audio is silent: no device");
    Log::Error("Controlled collider not set up");
    EXPECT_EQ(echoed,
              (std::vector<std::string>{"info: the tip index is3", "warning: Audio is silent: no device",
                                        "error: Controlled collider not set up"}));
    ASSERT_EQ(Log::Lines().size(), 3u);
    EXPECT_EQ(Log::Lines()[1].level, LogLevel::Warning);
    // The level prefix belongs to the echo only; the capture stores the level apart from the plain
    // text.
    EXPECT_EQ(Log::Lines()[1].text, "Audio is silent: no device");
}

TEST_F(LogEchoTest, TheEchoLevelHidesLowerLinesButTheCaptureKeepsThem) {
    // clang-format off
    struct Case { LogLevel level; std::vector<std::string> shown; };
    const Case cases[] = {
        {LogLevel::Info,    {"info: a", "warning: b", "error: c"}},
        {LogLevel::Warning, {"warning: b", "error: c"}},
        {LogLevel::Error,   {"error: c"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Log::Clear();
        echoed.clear();
        // The level is a threshold: lines at it or above are echoed.
        Log::SetEchoLevel(c.level);
        Log::Info("a");
        Log::Warning("b");
        Log::Error("c");
        EXPECT_EQ(echoed, c.shown) << Log::LevelName(c.level);
        EXPECT_EQ(Log::Lines().size(), 3u);
    }
}

TEST_F(LogEchoTest, RepeatedIdenticalLinesAreEchoedOnceThenCounted) {
    for (int i = 0; i < 250; ++i) Log::Error("Animation event \"runSound\" on \"Visual\" has no receiver");
    EXPECT_EQ(echoed.size(), 1u) << "the repeats wait for the run to end";
    // A different line ends the run, so the count of the 249 held-back repeats is written before
    // this line.
    Log::Info("Ad loaded.");
    Log::Info("Ad loaded.");
    // Same text as the first run but not adjacent to it, so it is echoed again as a new run. Flush
    // then adds no count, as nothing was repeated.
    Log::Error("Animation event \"runSound\" on \"Visual\" has no receiver");
    Log::Flush();
    EXPECT_EQ(
        echoed,
        (std::vector<std::string>{
            "error: Animation event \"runSound\" on \"Visual\" has no receiver",
            "error: Animation event \"runSound\" on \"Visual\" has no receiver (repeated 249 more times)",
            "info: Ad loaded.",
            "info: Ad loaded. (repeated 1 more time)",
            "error: Animation event \"runSound\" on \"Visual\" has no receiver",
        }));
    // 250 + 2 + 1 lines.
    EXPECT_EQ(Log::Lines().size(), 253u) << "the capture keeps every line";
}

TEST_F(LogEchoTest, TheSameTextAtAnotherLevelIsNotARepeat) {
    Log::Warning("x");
    Log::Error("x");
    // Without the flush, a wrongly folded second line would still be waiting as a count.
    Log::Flush();
    EXPECT_EQ(echoed, (std::vector<std::string>{"warning: x", "error: x"}));
}

TEST(LogLevelNames, ParseTheNamesTheCommandLineTakes) {
    EXPECT_EQ(Log::ParseLevel("info"), LogLevel::Info);
    EXPECT_EQ(Log::ParseLevel("warning"), LogLevel::Warning);
    EXPECT_EQ(Log::ParseLevel("error"), LogLevel::Error);
    // Names match by exact case, and an unknown or empty one gives no value instead of a default
    // level.
    EXPECT_FALSE(Log::ParseLevel("Warning").has_value());
    EXPECT_FALSE(Log::ParseLevel("").has_value());
}

}  // namespace
}  // namespace velmar
