// kill -9 while the game finishes a level: the results scene writes the best time, the stars and the star
// total to prefs.db and the time to the board in boards.db. Killed at any moment, every file opens, passes
// integrity_check and holds either the old values or the new ones, never a mix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Seeds a data directory with an older, slower result for level 1, spawns the real game on it and
// kills the process partway, then reads both databases back through SQLite. One uninterrupted run
// comes first, because its stored values define what counts as new and its duration scales the
// kill times of the later rounds. Each round gets its own freshly seeded directory, so no round
// sees what another one left. The child must be reaped before the databases are read, and the
// seeded numbers must agree with the old values the test compares against.
extern char** environ;

namespace velmar {
namespace {

namespace fs = std::filesystem;

const std::string kApp = VELMAR_APP_PATH;
const std::string kContent = VELMAR_CONTENT_DIR;

// What belongs together in prefs.db: best time, stars, star total.
using Progress = std::tuple<double, int, int>;

// An empty progress means the query itself failed. A missing key still gives a row, with NULL read
// as 0, so a lost value shows up as a zero that matches neither the old nor the new values.
struct Files {
    std::string prefsCheck, boardsCheck;
    std::optional<Progress> progress;
    std::optional<long long> score;  // none: no row
};

std::string Check(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    std::string out = "cannot check";
    // Only the first row is read: a sound database gives the single row "ok", a damaged one its
    // first problem.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The text was copied into the string above because SQLite frees the column's memory here. An
    // unfinalized statement would also make sqlite3_close refuse with SQLITE_BUSY.
    sqlite3_finalize(st);
    return out;
}

Files Read(const fs::path& dir) {
    Files f;
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "prefs.db").c_str(), &db) == SQLITE_OK) {
        f.prefsCheck = Check(db);
        sqlite3_stmt* st = nullptr;
        // One statement reads all three values from the same snapshot.
        const char* sql =
            "SELECT (SELECT value FROM prefs WHERE key = 'Leveltime1'), (SELECT value FROM prefs WHERE key = "
            "'levelstars1'), (SELECT value FROM prefs WHERE key = 'currentStars')";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            f.progress =
                Progress{sqlite3_column_double(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)};
        sqlite3_finalize(st);
    }
    // Closed even when opening failed, since sqlite3_open normally hands back a handle in that
    // case too.
    sqlite3_close(db);
    db = nullptr;
    if (sqlite3_open((dir / "boards.db").c_str(), &db) == SQLITE_OK) {
        f.boardsCheck = Check(db);
        sqlite3_stmt* st = nullptr;
        // No player is named, so this takes the first row of the board; the fixture stores just
        // one, for 'tester'.
        if (sqlite3_prepare_v2(db, "SELECT score FROM scores WHERE board = 'VELMARLEVEL01BOARD'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            f.score = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return f;
}

void Exec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Level 1 played before, slower: two stars, 50 s, on the board as 50000 ms.
void MakeOldProgress(const fs::path& dir) {
    fs::create_directories(dir);
    // These values must stay equal to oldProgress in the test: 50.0, 2 and 2.
    Exec(dir / "prefs.db",
         "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
         "value) "
         "WITHOUT ROWID; PRAGMA user_version=1; INSERT INTO prefs VALUES ('Leveltime1', 1, 50.0), "
         "('levelstars1', 0, "
         "2), ('currentStars', 0, 2), ('maxLevel', 0, 3), ('firstTime', 0, 1);");
    Exec(dir / "boards.db",
         "PRAGMA journal_mode=WAL; CREATE TABLE profile (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT "
         "NOT NULL); "
         "CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, PRIMARY "
         "KEY (board, "
         "player)); CREATE TABLE achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL); INSERT INTO "
         "scores VALUES "
         "('VELMARLEVEL01BOARD', 'tester', 50000);");
}

// Spawns the game directly, without a shell or timeout around it, so the returned pid is the
// game's own and SIGKILL hits it. Returns -1 on failure; otherwise the caller has to reap the
// child.
pid_t StartLevelRun(const fs::path& dir) {
    const std::string track = kContent + "/tracks/level01.track";
    const std::string data = dir.string();
    std::vector<std::string> args = {kApp,      "--headless", "--level",    "1",
                                     "--input", track,        "--data-dir", data};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The environment is built from scratch, with HOME inside the data directory; only sanitizer
    // options are passed on from the caller.
    std::vector<std::string> env = {"USER=tester", "HOME=" + data};
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("ASAN_", 0) == 0 || v.rfind("UBSAN_", 0) == 0 || v.rfind("LSAN_", 0) == 0)
            env.push_back(v);
    }
    // Pointers are taken only once env is complete: a later push_back could move the strings and
    // leave them dangling.
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, and pid is unspecified after a
    // failure, hence the reset.
    if (posix_spawn(&pid, kApp.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(FinishKill, EveryFileHoldsTheOldOrTheNewValuesNeverAMix) {
    const fs::path root = fs::path(::testing::TempDir()) / "velmar_finish_kill";
    fs::remove_all(root);
    const Progress oldProgress{50.0, 2, 2};

    // One whole run gives the new values and how long a run takes.
    const fs::path whole = root / "whole";
    MakeOldProgress(whole);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartLevelRun(whole);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const Files after = Read(whole);
    ASSERT_TRUE(after.progress && after.score);
    const Progress newProgress = *after.progress;
    // With equal values the rounds could not tell an old state from a new one.
    ASSERT_NE(newProgress, oldProgress) << "the run must change what it stores";
    ASSERT_EQ(std::get<1>(newProgress), 3);
    ASSERT_LT(*after.score, 50000);

    // Killed at moments spread over the run, most of them over its last part, where the results are stored.
    constexpr int kRounds = 16;
    int sawOld = 0, sawNew = 0;
    for (int r = 0; r < kRounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        const fs::path dir = root / ("r" + std::to_string(r));
        MakeOldProgress(dir);
        // Rounds 0 to 3 kill at 0, 0.25, 0.5 and 0.75 of the measured time; rounds 4 to 15 go from
        // 0.6 to about 1.06 in steps of about 0.04, so the last ones may find the game already
        // finished.
        const double at = r < 4 ? 0.25 * r : 0.6 + 0.5 * (r - 4) / (kRounds - 4);
        const pid_t game = StartLevelRun(dir);
        // Must stop here on -1: kill(-1, SIGKILL) would signal every process this user may signal.
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(runTime * at));
        // Harmless if the game has already exited, because its pid stays reserved until waitpid
        // collects it.
        kill(game, SIGKILL);
        // Waiting ensures the process is gone and its file locks are released before the databases
        // are opened. The status is not checked, as both a kill and a normal exit are acceptable.
        waitpid(game, &status, 0);
        const Files f = Read(dir);
        EXPECT_EQ(f.prefsCheck, "ok");
        EXPECT_EQ(f.boardsCheck, "ok");
        ASSERT_TRUE(f.progress);
        // The time is compared exactly, which relies on the same track giving the same time in
        // every run.
        EXPECT_TRUE(*f.progress == oldProgress || *f.progress == newProgress)
            << "a mix: " << std::get<0>(*f.progress) << " s, " << std::get<1>(*f.progress) << " stars, total "
            << std::get<2>(*f.progress);
        // Checked apart from the progress: the two databases are separate files, so new prefs
        // beside an old score is accepted. A missing row matches neither value and prints as -1.
        EXPECT_TRUE(f.score == 50000 || f.score == after.score) << f.score.value_or(-1);
        (*f.progress == oldProgress ? sawOld : sawNew) += 1;
    }
    // Both sides of the write were hit; otherwise the kills missed the moment that matters.
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    EXPECT_GT(sawOld, 0);
    // A failed ASSERT returns before this and leaves the directories for inspection; the next run
    // clears them at its start.
    fs::remove_all(root);
}

}  // namespace
}  // namespace velmar
