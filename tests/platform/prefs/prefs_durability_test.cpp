// Writes outlive the process that made them: a clean exit, an exit without closing, and kill -9 while
// writing all keep every write whose call had returned.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/prefs_test_support.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

using test::HelperProcess;
using test::ScratchDir;

TEST(PrefsDurability, ValuesWrittenByAnotherProcessSurviveItsExit) {
    ScratchDir dir;
    const HelperProcess writer = test::SpawnPrefsHelper("write-set", dir.Path());
    ASSERT_GT(writer.pid, 0);
    const int status = test::WaitForHelper(writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    Log::Clear();
    {
        std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.Path());
        ASSERT_NE(dynamic_cast<SqlitePrefsStore*>(prefs.get()), nullptr);
        EXPECT_EQ(prefs->GetInt("levelAt"), 5);
        EXPECT_EQ(prefs->GetInt("maxLevel"), 7);
        EXPECT_EQ(prefs->GetFloat("Leveltime3"), 41.25f);
        EXPECT_EQ(prefs->GetString("tip"), "Say \"hi\"; it's fine'); DROP TABLE prefs; --");
        EXPECT_FALSE(prefs->HasKey("gone"));
        EXPECT_EQ(prefs->GetType("retyped"), PrefType::String);
        EXPECT_EQ(prefs->GetInt("retyped"), 0);
        EXPECT_TRUE(prefs->SetInt("open", 1));
        EXPECT_TRUE(prefs->DeleteKey("maxLevel"));
    }
    EXPECT_EQ(Log::Count("error"), 0);
    for (const LogLine& line : Log::Lines()) ADD_FAILURE() << line.text;

    // And the other way: what this process wrote is what a fresh process reads.
    const HelperProcess reader = test::SpawnPrefsHelper("dump", dir.Path());
    ASSERT_GT(reader.pid, 0);
    const std::string out = test::ReadAll(reader.stdoutFd);
    const int readerStatus = test::WaitForHelper(reader);
    ASSERT_TRUE(WIFEXITED(readerStatus) && WEXITSTATUS(readerStatus) == 0);
    EXPECT_EQ(out, "open 1\nlevelAt 5\nhas_maxLevel 0\n");
}

// Reads "k N" / "c N" acknowledgements until `wanted` keys were acknowledged, then kills the writer while it
// is in the middle of its next writes, and reads what it acknowledged before it died.
struct Acks {
    int lastKey = -1;
    int lastCounter = -1;
};

Acks KillWriterAfter(const HelperProcess& writer, int wanted) {
    Acks acks;
    std::string pending;
    bool killed = false;
    while (true) {
        if (!killed && acks.lastKey + 1 >= wanted) {
            kill(writer.pid, SIGKILL);
            killed = true;
        }
        pollfd pfd{writer.stdoutFd, POLLIN, 0};
        if (poll(&pfd, 1, 20000) <= 0) break;  // the writer hung: the checks below fail
        char buf[4096];
        const ssize_t n = ::read(writer.stdoutFd, buf, sizeof buf);
        if (n <= 0) break;  // the writer is gone and its last acknowledgement read
        pending.append(buf, static_cast<size_t>(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, eol));
            pending.erase(0, eol + 1);
            char kind = 0;
            int index = -1;
            line >> kind >> index;
            (kind == 'k' ? acks.lastKey : acks.lastCounter) = index;
        }
    }
    if (!killed) kill(writer.pid, SIGKILL);
    return acks;
}

TEST(PrefsDurability, KillNineLosesNoAcknowledgedWrite) {
    // A hundred rounds, each killed at another point of its stream (from its first write on): 25 rounds on
    // each of four files, whose writers run side by side so the rounds stay fast.
    constexpr int kRounds = 100;
    constexpr int kFiles = 4;
    ScratchDir dirs[kFiles];
    std::map<std::string, Acks> acked[kFiles];
    for (int r = 0; r < kRounds; r += kFiles) {
        HelperProcess writers[kFiles];
        for (int f = 0; f < kFiles; ++f) {
            writers[f] =
                test::SpawnPrefsHelper("write-stream:r" + std::to_string(r + f) + "_", dirs[f].Path());
            ASSERT_GT(writers[f].pid, 0);
        }
        for (int f = 0; f < kFiles; ++f) {
            const int wanted = 1 + ((r + f) * 37) % 61;
            const std::string prefix = "r" + std::to_string(r + f) + "_";
            acked[f][prefix] = KillWriterAfter(writers[f], wanted);
            const int status = test::WaitForHelper(writers[f]);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "writer ended on its own: " << status;
            ASSERT_GE(acked[f][prefix].lastKey + 1, wanted) << "writer stopped acknowledging";
        }
    }
    for (int f = 0; f < kFiles; ++f) {
        SCOPED_TRACE("file " + std::to_string(f));
        const ScratchDir& dir = dirs[f];
        Log::Clear();
        std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.Path());
        ASSERT_NE(dynamic_cast<SqlitePrefsStore*>(prefs.get()), nullptr);
        EXPECT_EQ(Log::Lines().size(), 0u) << "the file needed repair: " << Log::Lines().front().text;
        for (const auto& [prefix, acks] : acked[f]) {
            // Every acknowledged key, plus the one that may have landed just before the kill, reads exactly.
            for (int i = 0; i <= acks.lastKey + 1; ++i) {
                const std::string key = prefix + std::to_string(i);
                if (i == acks.lastKey + 1 && !prefs->HasKey(key)) continue;
                switch (i % 3) {
                    case 0:
                        EXPECT_EQ(prefs->GetInt(key), i * 7) << key;
                        break;
                    case 1:
                        EXPECT_EQ(prefs->GetFloat(key), static_cast<float>(i) * 0.5f) << key;
                        break;
                    default:
                        EXPECT_EQ(prefs->GetString(key), "value " + std::to_string(i)) << key;
                        break;
                }
            }
            EXPECT_FALSE(prefs->HasKey(prefix + std::to_string(acks.lastKey + 2)));
            const int counter = prefs->GetInt(prefix + "counter");
            EXPECT_GE(counter, acks.lastCounter) << prefix;
            EXPECT_LE(counter, acks.lastCounter + 1) << prefix;
        }
    }
}

}  // namespace
}  // namespace velmar
