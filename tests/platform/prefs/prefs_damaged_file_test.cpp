// A damaged, foreign or unreadable prefs file is moved aside with one error naming it, and the game starts
// with empty progress; nothing crashes and the old bytes are kept for whoever wants to look at them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/prefs_test_support.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;

// Reads raw bytes without newline translation. A missing file gives an empty string, which the
// check on the write-ahead log below relies on.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever was there. The stream closes on return, so the bytes can be read by the next
// opener.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs a string of one or more statements through SQLite directly, bypassing the store, to build
// databases it would not create itself. ASSERT macros need a function returning void, and a
// failure leaves this helper but not the calling test.
void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A real prefs file with enough keys to span many pages, then bytes in the middle of it overwritten.
void MakeDamagedPages(const fs::path& file) {
    {
        // The inner block destroys the store before the file is read, so the bytes are taken after
        // it has let go of the database.
        SqlitePrefsStore::OpenFailure failure;
        std::string error;
        auto store = SqlitePrefsStore::Open(file, failure, error);
        ASSERT_NE(store, nullptr) << error;
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(store->SetString("key" + std::to_string(i), std::string(60, 'v')));
    }
    std::string bytes = ReadFile(file);
    // Guarantees that the range overwritten below lies inside the file, so the damage does not
    // change its length.
    ASSERT_GT(bytes.size(), 5 * 4096u);
    // The first 4096 bytes are left as they are, so the SQLite header stays valid and the file
    // still looks like a database; the damage is in the two blocks after it.
    for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    WriteFile(file, bytes);
}

TEST(PrefsDamagedFile, IsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* cause;  // part of the logged error
    };
    // Each entry builds a different kind of unusable file and names the text its error must
    // contain. For damaged pages that is just the file name, so the wording of the cause is left
    // open.
    const Case cases[] = {
        {"not a database", [](const fs::path& f) { WriteFile(f, std::string(8192, 'z')); }, "not a database"},
        {"damaged pages", MakeDamagedPages, "prefs.db"},
        {"directory in its place",
         [](const fs::path& f) {
             fs::create_directory(f);
             WriteFile(f / "inside", "x");
         },
         "cannot open"},
        {"foreign table",
         [](const fs::path& f) { RunSql(f, "CREATE TABLE prefs (a, b); INSERT INTO prefs VALUES (1, 2);"); },
         "unexpected layout"},
        {"newer layout", [](const fs::path& f) { RunSql(f, "CREATE TABLE t (x); PRAGMA user_version = 9;"); },
         "newer version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const fs::path file = dir.Path() / kPrefsFileName;
        c.make(file);
        // A directory has no bytes of its own to compare, so that case skips the content check
        // further down.
        const bool wasDirectory = fs::is_directory(file);
        const std::string before = wasDirectory ? "" : ReadFile(file);
        // A stale log beside the damaged file must not be replayed into the new one.
        WriteFile(dir.Path() / "prefs.db-wal", "stale log");

        // Drops lines logged while the bad file was being made, so the count below covers the
        // opening alone.
        Log::Clear();
        std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.Path());
        // `OpenPrefsStore` can also return a memory store, which would pass the value checks but
        // lose progress, so the concrete type is checked.
        ASSERT_NE(dynamic_cast<SqlitePrefsStore*>(prefs.get()), nullptr) << "fell back to memory";
        ASSERT_EQ(Log::Lines().size(), 1u);
        const std::string& line = Log::Lines()[0].text;
        EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.cause), std::string::npos) << line;
        EXPECT_NE(line.find("started with empty preferences"), std::string::npos) << line;

        // The old file is kept under a timestamped name, byte for byte.
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            const std::string n = e.path().filename().string();
            // `rfind` with position 0 is a starts-with test. Names containing "-wal" are skipped,
            // as a log moved aside with the database would otherwise be counted as a second copy.
            if (n.rfind("prefs.db.corrupt-", 0) == 0 && n.find("-wal") == std::string::npos)
                aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
        if (!wasDirectory) {
            // Comparing inside EXPECT_TRUE keeps two whole binary files out of the failure
            // message.
            EXPECT_TRUE(ReadFile(aside[0]) == before) << "the moved file differs from the original";
        }
        // The new store may have a log of its own or none at all; either is fine as long as the
        // stale text is gone.
        EXPECT_NE(ReadFile(dir.Path() / "prefs.db-wal"), "stale log");

        // The damaged-pages file did hold "key1", so finding it here would mean that old data had
        // leaked through.
        EXPECT_FALSE(prefs->HasKey("key1"));
        ASSERT_TRUE(prefs->SetInt("levelAt", 3));
        // Closes the store before the same directory is opened again. The second opening must find
        // the value and log nothing, which shows that the replacement is a healthy file.
        prefs.reset();
        Log::Clear();
        EXPECT_EQ(OpenPrefsStore(dir.Path())->GetInt("levelAt"), 3);
        EXPECT_TRUE(Log::Lines().empty());
    }
}

TEST(PrefsDamagedFile, AnEmptyFileIsAnEmptyStoreNotADamagedOne) {
    test::ScratchDir dir;
    // SQLite takes a zero-length file for a new, empty database, so nothing is moved aside or
    // logged.
    WriteFile(dir.Path() / kPrefsFileName, "");
    Log::Clear();
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.Path());
    EXPECT_NE(dynamic_cast<SqlitePrefsStore*>(prefs.get()), nullptr);
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_TRUE(prefs->SetInt("open", 1));
}

TEST(PrefsDamagedFile, AnUnusableDataDirectoryGivesAMemoryStoreAndAnError) {
    test::ScratchDir dir;
    // A regular file cannot have children, so creating "velmar" beneath it is bound to fail.
    const fs::path blocked = dir.Path() / "file";
    WriteFile(blocked, "a file where the directory should be");
    Log::Clear();
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(blocked / "velmar");
    EXPECT_NE(dynamic_cast<MemoryPrefsStore*>(prefs.get()), nullptr);
    EXPECT_TRUE(Log::Contains("Cannot create the data directory " + (blocked / "velmar").string()));
    EXPECT_TRUE(Log::Contains("progress will not be saved"));
    // The fallback still works within the session; the blocking file must be left as it was.
    ASSERT_TRUE(prefs->SetInt("levelAt", 4));
    EXPECT_EQ(prefs->GetInt("levelAt"), 4);
    EXPECT_EQ(ReadFile(blocked), "a file where the directory should be");
}

// Sets or removes an environment variable for one scope and puts the earlier state back on leaving
// it, so tests do not affect each other through the process environment.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        // The old value is copied, because the pointer from `getenv` may not survive the `setenv`
        // that follows. An empty `m_Old` means that the variable was unset, which differs from set
        // but empty.
        if (const char* old = std::getenv(name)) m_Old = old;
        // A null value removes the variable, while "" sets it to an empty string; the table below
        // uses both.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_Old ? setenv(m_Name, m_Old->c_str(), 1) : unsetenv(m_Name); }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(PrefsDataDirectory, FollowsTheFlagThenXdgThenHome) {
    // A flag is used as it stands, while the other two sources get a subdirectory appended. A
    // relative, empty or unset XDG_DATA_HOME falls back to HOME.
    const struct {
        const char* xdg;
        std::optional<fs::path> flag;
        const char* expected;
    } cases[] = {
        {"/xdg/data", std::nullopt, "/xdg/data/velmar"},
        {"/xdg/data", fs::path("/my/dir"), "/my/dir"},
        {"relative/ignored", std::nullopt, "/home/tester/.local/share/velmar"},
        {"", std::nullopt, "/home/tester/.local/share/velmar"},
        {nullptr, std::nullopt, "/home/tester/.local/share/velmar"},
    };
    ScopedEnv home("HOME", "/home/tester");
    for (const auto& c : cases) {
        // Lives for one pass, so each case starts from the original variable and not from the
        // previous case's value.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(UserDataDirectory(c.flag), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace velmar
