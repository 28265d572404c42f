/*
 * Keeps leaderboards and achievements in an SQLite file under the data directory, or in memory
 * when no directory is given or the file cannot be used. Reports are checked and stored at once,
 * while sign-in and the answers to callers are queued in m_Pending and run by the next
 * OnFrameBegin. m_SignedIn is set by such a queued call, so a report made before the sign-in has
 * been delivered is refused. Screen requests wait in m_Screen until they are taken.
 */
#include "platform/services/local_game_services.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

// Run on every open, so each statement must tolerate existing tables. The ON CONFLICT clauses
// below depend on these primary keys, and CHECK (id = 1) limits profile to a single row.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS profile (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY (board, player));"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL);";

std::string DefaultProfileName() {
    const char* user = std::getenv("USER");
    if (user && *user) return user;
    return "Player";
}

// A prepared statement that finalises itself.
class Statement {
public:
    // A null db or a failed prepare leaves m_Stmt null, so callers test the statement before they
    // bind or step.
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_Stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_Stmt != nullptr; }
    sqlite3_stmt* get() const { return m_Stmt; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not
    // outlive the call. A null data pointer would bind SQL NULL, which the NOT NULL columns refuse
    // and an = comparison never matches, so empty text is bound instead.
    void Text(int i, std::string_view s) {
        sqlite3_bind_text(m_Stmt, i, s.data() ? s.data() : "", static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_Stmt = nullptr;
};

// Opens and checks the boards file. A failure the file is to blame for sets `damaged`; any other (a lock held
// past the wait, read-only, a full disk) leaves the file as it is.
bool OpenBoardsOnce(const std::string& target, sqlite3*& db, bool& damaged, bool& busy, std::string& why) {
    damaged = false;
    busy = false;
    auto failed = [&](int rc) {
        why = sqlite3_errstr(rc);
        if (db && why != sqlite3_errmsg(db)) why += std::string(": ") + sqlite3_errmsg(db);
        damaged = SqliteFileIsAtFault(rc);
        // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
        // 517 & 0xff is 5, SQLITE_BUSY.
        busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        return false;
    };
    int rc = sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(db, 1);
    // Another game on the same data directory may be writing: wait for it, as the progress store does.
    sqlite3_busy_timeout(db, static_cast<int>(kPrefsBusyWait.count()));
    sqlite3_stmt* check = nullptr;
    // Runs before the journal switch and the schema, so damage is found before those statements
    // change the file. A sound file gives a single row reading "ok"; otherwise the first row names
    // a problem.
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(check);
    std::string result;
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
        const unsigned char* text = sqlite3_column_text(check, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failed(rc);
    if (result != "ok") {
        why = "integrity check: " + result;
        damaged = true;
        return false;
    }
    for (const char* sql : {"PRAGMA journal_mode=WAL;", kSchema}) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
    }
    return true;
}

// SQLite's busy wait does not cover every lock at open (two games starting at once both switch a new file to
// its write-ahead log): such an open is tried again for as long as a write is waited for.
bool OpenBoards(const std::string& target, sqlite3*& db, bool& damaged, std::string& why) {
    const auto deadline = std::chrono::steady_clock::now() + kPrefsBusyWait;
    while (true) {
        bool busy = false;
        if (OpenBoardsOnce(target, db, damaged, busy, why)) return true;
        // Tested after an attempt, so at least one is made and the last may run past the deadline.
        // On giving up, db stays as the attempt left it, for the constructor to close.
        if (!busy || std::chrono::steady_clock::now() > deadline) return false;
        sqlite3_close_v2(db);
        db = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

LocalGameServices::LocalGameServices(const std::filesystem::path& dataDir, GameServicesCatalogue catalogue,
                                     LocalGameServicesSettings settings)
    : m_Catalogue(std::move(catalogue)), m_Settings(std::move(settings)) {
    std::string target = ":memory:";
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        m_File = dataDir / kFileName;
        target = m_File.string();
    }
    bool damaged = false;
    std::string why;
    bool opened = OpenBoards(target, m_Db, damaged, why);
    if (!opened && damaged) {
        // As with the progress file: a damaged file is moved aside and the boards start again, so later
        // scores are saved.
        sqlite3_close_v2(m_Db);
        m_Db = nullptr;
        std::string moveError;
        // The connection is closed by now, so it no longer holds the file being moved. An empty
        // path means the move failed, and the boards then fall back to memory.
        const std::filesystem::path moved = SqlitePrefsStore::MoveAside(m_File, moveError);
        if (moved.empty()) {
            why += "; " + moveError;
        } else {
            Log::Error("Leaderboards: " + target + " is damaged (" + why + "); moved it to " +
                       moved.string() + " and started with empty boards");
            opened = OpenBoards(target, m_Db, damaged, why);
        }
    }
    // Also reached when the new file made after a move cannot be opened. m_Db may still hold the
    // handle of the failed open; closing a null one does nothing.
    if (!opened) {
        Log::Error("Leaderboards: cannot use " + target + " (" + why +
                   "); scores are kept in memory for this run");
        sqlite3_close_v2(m_Db);
        m_Db = nullptr;
        sqlite3_open_v2(":memory:", &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Exec(kSchema);
    }
    m_Profile = m_Settings.profileName.empty() ? DefaultProfileName() : m_Settings.profileName;
}

LocalGameServices::~LocalGameServices() { sqlite3_close_v2(m_Db); }

bool LocalGameServices::Exec(const char* sql) {
    if (!m_Db) return false;
    char* error = nullptr;
    if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    Log::Error(std::string("Leaderboards: ") + (error ? error : "statement failed") + " in " +
               m_File.string());
    // SQLite allocated the message, so it must be released with sqlite3_free, which accepts null.
    sqlite3_free(error);
    return false;
}

void LocalGameServices::Debug(const std::string& line) const {
    if (m_DebugLog) Log::Info("[game services] " + line);
}

void LocalGameServices::Authenticate(std::function<void(SignInStatus)> done) {
    const SignInStatus status = m_Settings.signInResult;
    Debug("sign-in as local profile \"" + m_Profile + "\"");
    // m_SignedIn is set before done runs, so done may report a score straight away. The status was
    // taken at the call, so changing the setting afterwards does not affect this sign-in. A result
    // other than Success leaves the player signed out, even after an earlier success.
    m_Pending.push_back([this, status, done = std::move(done)] {
        m_SignedIn = status == SignInStatus::Success;
        if (m_SignedIn) {
            Statement st(m_Db,
                         "INSERT INTO profile (id, name) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET name = "
                         "excluded.name");
            if (st) {
                st.Text(1, m_Profile);
                sqlite3_step(st.get());
            }
        }
        if (done) done(status);
    });
}

// True also when the new time is slower and the old one stays: with 61500 stored, 62000 leaves
// 61500 and 60000 replaces it.
bool LocalGameServices::StoreScore(std::string_view boardId, int64_t score) {
    // Lower is better: a board keeps each player's fastest time.
    Statement st(
        m_Db,
        "INSERT INTO scores (board, player, score) VALUES (?, ?, ?) ON CONFLICT (board, player) DO UPDATE"
        " SET score = min(score, excluded.score)");
    if (!st) return false;
    st.Text(1, boardId);
    st.Text(2, m_Profile);
    sqlite3_bind_int64(st.get(), 3, score);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        Log::Error("Leaderboards: cannot store a score in " + m_File.string() + ": " + sqlite3_errmsg(m_Db));
        return false;
    }
    return true;
}

// Stored progress never goes down: with 40 stored, a report of 25 leaves 40 and still returns
// true.
bool LocalGameServices::StoreProgress(std::string_view achievementId, double percent) {
    Statement st(m_Db,
                 "INSERT INTO achievements (id, percent) VALUES (?, ?) ON CONFLICT (id) DO UPDATE"
                 " SET percent = max(percent, excluded.percent)");
    if (!st) return false;
    st.Text(1, achievementId);
    sqlite3_bind_double(st.get(), 2, percent);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        Log::Error("Achievements: cannot store progress in " + m_File.string() + ": " + sqlite3_errmsg(m_Db));
        return false;
    }
    return true;
}

void LocalGameServices::ReportScore(ScoreSubmission submission,
                                    std::function<void(const ScoreResult&)> done) {
    ScoreResult result;
    // The first test that fails gives the reason, so the verifier runs only for a signed-in player
    // with a known board, a track and failReports off.
    if (!m_SignedIn) {
        result.reason = "not signed in";
    } else if (!m_Catalogue.HasLeaderboard(submission.boardId)) {
        result.reason = "unknown leaderboard \"" + submission.boardId + "\"";
    } else if (submission.track.empty()) {
        result.reason = "a time comes with the input track of its run";
    } else if (!m_Verifier) {
        result.reason = "this board cannot check runs";
    } else if (m_Settings.failReports) {
        result.reason = "the board cannot be reached";
    } else {
        // The run is checked before anything is kept: a track that does not hold up leaves the board as it
        // was.
        result = m_Verifier(submission);
        // Up to here stored means that the verifier accepted the run; from the next line on it
        // means that the database took the score.
        if (result.stored) {
            result.stored = StoreScore(submission.boardId, submission.score);
            if (result.stored) {
                ++m_ScoresReported;
            } else {
                result.reason = "the score could not be stored";
            }
        }
    }
    // Must come before the queuing below, which moves result away.
    if (!result.stored) Debug("score refused: " + result.reason);
    m_Pending.push_back([result = std::move(result), done = std::move(done)] {
        if (done) done(result);
    });
}

void LocalGameServices::ReportProgress(std::string_view achievementId, double percent,
                                       std::function<void(bool)> done) {
    bool ok = false;
    // The percent test is a negated range so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!m_SignedIn) {
        Debug("achievement refused: not signed in");
    } else if (!m_Catalogue.HasAchievement(achievementId) || !(percent >= 0.0 && percent <= 100.0)) {
        Debug("achievement refused: \"" + std::string(achievementId) + "\"");
    } else if (!m_Settings.failReports) {
        ok = StoreProgress(achievementId, percent);
    }
    m_Pending.push_back([ok, done = std::move(done)] {
        if (done) done(ok);
    });
}

void LocalGameServices::ShowAchievementsUI() {
    m_Screen = ServicesScreenRequest{ServicesScreenRequest::Kind::Achievements, {}};
}

void LocalGameServices::ShowLeaderboardUI(std::string_view boardId) {
    // An unknown id is treated like the empty one and asks for all boards. A new request replaces
    // one not yet taken.
    if (!m_Catalogue.HasLeaderboard(boardId)) {
        m_Screen = ServicesScreenRequest{ServicesScreenRequest::Kind::AllLeaderboards, {}};
    } else {
        m_Screen = ServicesScreenRequest{ServicesScreenRequest::Kind::Leaderboard, std::string(boardId)};
    }
}

std::optional<ServicesScreenRequest> LocalGameServices::TakeScreenRequest() {
    std::optional<ServicesScreenRequest> r = std::move(m_Screen);
    // Moving from an optional leaves it engaged, so without the reset the next call would return a
    // request again.
    m_Screen.reset();
    return r;
}

std::vector<LeaderboardRow> LocalGameServices::GetLeaderboard(std::string_view boardId, int maxRows) const {
    std::vector<LeaderboardRow> rows;
    Statement st(m_Db,
                 "SELECT player, score FROM scores WHERE board = ? ORDER BY score ASC, player ASC LIMIT ?");
    if (!st) return rows;
    st.Text(1, boardId);
    // SQLite reads a negative LIMIT as no limit, and 0 gives no rows.
    sqlite3_bind_int(st.get(), 2, maxRows);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        LeaderboardRow row;
        const unsigned char* name = sqlite3_column_text(st.get(), 0);
        row.player = name ? reinterpret_cast<const char*>(name) : "";
        row.score = sqlite3_column_int64(st.get(), 1);
        // Equal times share a rank.
        row.rank = (!rows.empty() && rows.back().score == row.score) ? rows.back().rank
                                                                     : static_cast<int>(rows.size()) + 1;
        // Pushed after its rank is worked out from the rows before it: times 60000, 60000 and
        // 61000 get ranks 1, 1 and 3.
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<AchievementRow> LocalGameServices::GetAchievements() const {
    std::vector<AchievementRow> rows;
    // Follows the catalogue's order, so stored ids it does not list are left out, and a listed one
    // with no stored row shows 0 percent.
    for (const GameServicesCatalogue::Achievement& achievement : m_Catalogue.achievements) {
        AchievementRow row;
        row.id = achievement.id;
        row.title = achievement.title;
        Statement st(m_Db, "SELECT percent FROM achievements WHERE id = ?");
        if (st) {
            st.Text(1, row.id);
            if (sqlite3_step(st.get()) == SQLITE_ROW) row.percent = sqlite3_column_double(st.get(), 0);
        }
        row.unlocked = row.percent >= 100.0;
        rows.push_back(std::move(row));
    }
    return rows;
}

void LocalGameServices::OnFrameBegin(Engine& /*engine*/) {
    if (m_Pending.empty()) return;  // most frames: and an empty deque still allocates
    // Calls queued by these callbacks wait for the next frame.
    std::deque<std::function<void()>> due;
    // Swapping first keeps the loop valid when a callback pushes to m_Pending. The calls run in
    // the order they were queued.
    due.swap(m_Pending);
    for (auto& call : due) call();
}

}  // namespace velmar
