// The boards file is kept like the progress file: damage is moved aside and the boards start again (so later
// scores are saved), and games started together on one data directory all keep every write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/prefs_test_support.hpp"
#include "platform/services/local_game_services.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;

// Returns -1 when the file cannot be opened or the query fails, so a failure cannot pass for an
// empty table. Opening read-only keeps the check from creating a missing file.
int CountRows(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        // The statement goes before the connection, because sqlite3_close refuses to close while
        // one is open. Both calls accept null, so the failure paths need no branch of their own.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

TEST(BoardsFile, ADamagedFileIsMovedAsideAndScoresAreSavedAgain) {
    test::ScratchDir dir;
    const fs::path file = dir.Path() / LocalGameServices::kFileName;
    // 8192 bytes of one letter lack the header of an SQLite database, so the file exists but
    // cannot be read as one.
    std::ofstream(file, std::ios::binary) << std::string(8192, 'z');
    Log::SetEchoToStderr(false);
    Log::Clear();
    Engine engine;
    const std::string board(GPGSIds::leaderboard_level[2]);
    {
        // The damage is dealt with during construction: the log is checked before any other call.
        // The enclosing block ends this store before the file is counted and opened again.
        LocalGameServices boards(dir.Path(), MakeGameServicesCatalogue(), LocalGameServicesSettings{"Ada"});
        EXPECT_TRUE(Log::Contains("is damaged"));
        EXPECT_TRUE(Log::Contains("started with empty boards"));
        EXPECT_FALSE(Log::Contains("kept in memory"));
        // Without a verifier the report would be refused and nothing stored.
        boards.SetVerifier([](const ScoreSubmission&) { return ScoreResult{true, {}}; });
        boards.Authenticate(nullptr);
        boards.OnFrameBegin(engine);
        bool ok = false;
        boards.ReportScore({42000, board, "a track"}, [&](const ScoreResult& r) { ok = r.stored; });
        // Answers wait for the next frame, so ok can turn true only after this call.
        boards.OnFrameBegin(engine);
        EXPECT_TRUE(ok);
    }
    size_t aside = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a prefix test.
        if (e.path().filename().string().rfind("boards.db.corrupt-", 0) == 0) ++aside;
    }
    EXPECT_EQ(aside, 1u);
    // The score is in the rebuilt file, where the next run finds it.
    EXPECT_EQ(CountRows(file, "SELECT count(*) FROM scores WHERE score = 42000"), 1);
    LocalGameServices next(dir.Path(), MakeGameServicesCatalogue(), LocalGameServicesSettings{"Ada"});
    ASSERT_EQ(next.GetLeaderboard(board, 5).size(), 1u);
}

TEST(BoardsFile, GamesStartedTogetherOnOneDataDirectoryKeepEveryWrite) {
    constexpr int kGames = 6;
    test::ScratchDir dir;
    std::vector<test::HelperProcess> games;
    // All the helpers are started before the first wait, so their opens and writes can overlap.
    for (int i = 0; i < kGames; ++i)
        games.push_back(test::SpawnPrefsHelper("open-both:" + std::to_string(i), dir.Path()));
    for (int i = 0; i < kGames; ++i) {
        ASSERT_GT(games[static_cast<size_t>(i)].pid, 0);
        const int status = test::WaitForHelper(games[static_cast<size_t>(i)]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "game " << i << ": status " << status
            << " (6: a store fell back to memory, 7: a write failed)";
    }
    // Each game adds 20 keys, so six games make 120 rows; a single lost write shows as a lower
    // count.
    EXPECT_EQ(CountRows(dir.Path() / kPrefsFileName, "SELECT count(*) FROM prefs WHERE key LIKE 'game%'"),
              kGames * 20);
    EXPECT_EQ(CountRows(dir.Path() / LocalGameServices::kFileName, "SELECT count(*) FROM scores"), kGames);
}

}  // namespace
}  // namespace velmar
