// Only damage moves a file aside. A healthy prefs.db that this run cannot write (read-only for the player,
// or a disk with no room) is kept as it is and the run uses memory; a second game on the same data
// directory waits for the first one's writes instead of giving up.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/prefs_test_support.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 200;

void MakeHealthyFile(const fs::path& dir) {
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir);
    ASSERT_NE(dynamic_cast<SqlitePrefsStore*>(prefs.get()), nullptr);
    for (int i = 0; i < kRows; ++i) ASSERT_TRUE(prefs->SetInt("key" + std::to_string(i), i));
}

// integrity_check's verdict and the number of rows, read straight from the file.
std::pair<std::string, int> CheckFile(const fs::path& file) {
    sqlite3* db = nullptr;
    std::pair<std::string, int> out{"cannot open", -1};
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            out.first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            out.second = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Runs `limit` and then the store's open in a child process (limits and a dropped user must not outlive the
// case); the child's exit code says which store it got: 10 the file, 11 memory.
int OpenInChild(const fs::path& dir, const std::function<void()>& limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        limit();
        std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir);
        if (dynamic_cast<SqlitePrefsStore*>(prefs.get())) std::_Exit(10);
        if (dynamic_cast<MemoryPrefsStore*>(prefs.get())) std::_Exit(prefs->SetInt("levelAt", 3) ? 11 : 12);
        std::_Exit(13);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrefsEnvironment, AHealthyFileThatCannotBeWrittenNowIsKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;  // in this process
        std::function<void()> limit;                   // in the child, before it opens the store
    };
    const Case cases[] = {
        {"read-only for the player",
         [](const fs::path& dir) {
             fs::permissions(dir / kPrefsFileName,
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
         },
         [] {
             // Permissions bind everyone but root: run as an ordinary user.
             if (geteuid() == 0) {
                 const passwd* nobody = getpwnam("nobody");
                 if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) std::_Exit(20);
             }
         }},
        {"a disk with no room", [](const fs::path&) {},
         [] {
             // No file may grow: the write-ahead log and its index cannot be made.
             signal(SIGXFSZ, SIG_IGN);
             const rlimit none{1, 1};
             setrlimit(RLIMIT_FSIZE, &none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        MakeHealthyFile(dir.Path());
        // The traversal a dropped user needs to reach its scratch directory.
        fs::permissions(dir.Path().parent_path(), fs::perms::others_exec, fs::perm_options::add);
        c.prepare(dir.Path());
        const int got = OpenInChild(dir.Path(), c.limit);
        fs::permissions(dir.Path(), fs::perms::owner_all);
        fs::permissions(dir.Path() / kPrefsFileName, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(got, 11) << "expected the in-memory store (10: the file, 20: could not drop root)";
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos)
                << "a healthy file was moved aside: " << e.path();
        }
        const auto [check, rows] = CheckFile(dir.Path() / kPrefsFileName);
        EXPECT_EQ(check, "ok");
        EXPECT_EQ(rows, kRows);
    }
}

TEST(PrefsEnvironment, KeysOutOfOrderAreDamageThatTheQuickCheckMisses) {
    test::ScratchDir dir;
    const fs::path file = dir.Path() / kPrefsFileName;
    {
        std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.Path());
        for (const char* key : {"B", "a", "C", "d", "A"}) ASSERT_TRUE(prefs->SetInt(key, 1));
    }
    // Declaring another order for the keys leaves the stored B-tree out of that order.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs (key TEXT "
                  "COLLATE NOCASE PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID' WHERE "
                  "name = 'prefs';",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(CheckFile(file).first.substr(0, 3), "row") << "the fixture did not put keys out of order";

    Log::Clear();
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.Path());
    EXPECT_NE(dynamic_cast<SqlitePrefsStore*>(prefs.get()), nullptr);
    EXPECT_TRUE(Log::Contains("is damaged: row not in PRIMARY KEY order"));
    EXPECT_TRUE(Log::Contains("started with empty preferences"));
    EXPECT_FALSE(prefs->HasKey("B"));
}

}  // namespace
}  // namespace velmar
