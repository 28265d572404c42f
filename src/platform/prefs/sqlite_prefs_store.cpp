/*
 * Reads and writes typed preferences in an SQLite table and judges whether a file can be used at
 * all. Open checks the file before changing it, then sets the journal mode, creates the table and
 * prepares four statements that later calls share. Getters go through FindRow and reset the select
 * once they have copied the value out; setters bind the upsert and leave the step and cleanup to
 * RunWrite. BeginBatch and EndBatch put a transaction around such writes. When Open reports
 * FileUnusable, MoveAside can rename the file so that a fresh one can take its place.
 */
#include "platform/prefs/sqlite_prefs_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>

#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"

namespace velmar {
namespace {

// A string_view may carry a null data pointer, which SQLite would bind as NULL instead of "".
const char* TextData(std::string_view s) { return s.data() ? s.data() : ""; }

// Joins SQLite's general text for the code with the connection's own detail, and leaves the detail
// out when both texts are the same. It has to run before the connection is closed, since the
// detail lives there. A null `db` is allowed because a failed open may leave no handle.
std::string SqliteMessage(sqlite3* db, int rc) {
    std::string msg = sqlite3_errstr(rc);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && msg != detail) msg += std::string(" (") + detail + ")";
    }
    return msg;
}

}  // namespace

// Only a damaged or foreign file is at fault. Everything else (read-only, a full disk, I/O errors, locks, no
// memory, no permission) is the moment or the machine: the file is kept for a later run.
bool SqliteFileIsAtFault(int rc) {
    // The low byte holds the primary code, so extended codes are judged like their parent:
    // SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT.
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

namespace {

// Runs a statement that returns at most one text row and hands that row's first column back.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file, sqlite3* db)
    : m_File(std::move(file)), m_Db(db) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    // The statements go before their connection. Null pointers are fine here, so a store whose
    // Prepare stopped halfway is destroyed the same way.
    sqlite3_finalize(m_Select);
    sqlite3_finalize(m_Upsert);
    sqlite3_finalize(m_Delete);
    sqlite3_finalize(m_DeleteAll);
    sqlite3_close_v2(m_Db);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const std::filesystem::path& file,
                                                         OpenFailure& failure, std::string& error) {
    failure = OpenFailure::None;
    error.clear();
    const std::string name = file.string();
    std::error_code ec;
    // Taken before the open call, which may create the file and so hide the difference. The
    // symlink test also counts a link whose target is missing, for which exists() is false.
    const bool existed = std::filesystem::exists(file, ec) || std::filesystem::is_symlink(file, ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Sorts the code into a failure kind, builds the message while the handle is still open, then
    // closes it. A damage code counts against the file only if it was there before this call;
    // otherwise it is reported as Environment.
    auto fail = [&](int code, const std::string& what) -> std::unique_ptr<SqlitePrefsStore> {
        const int primary = code & 0xff;
        failure = (existed && SqliteFileIsAtFault(code))                 ? OpenFailure::FileUnusable
                  : (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) ? OpenFailure::Busy
                                                                         : OpenFailure::Environment;
        error = "Preferences file " + name + ": " + what + ": " + SqliteMessage(db, code);
        sqlite3_close_v2(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) {
        // Something else in the file's place (a directory) is no progress of ours: it may be moved aside.
        if (existed && !std::filesystem::is_regular_file(file, ec)) rc = SQLITE_NOTADB;
        return fail(rc, "cannot open");
    }
    // Later results carry extended codes, which is why comparisons with a primary code below mask
    // with 0xff.
    sqlite3_extended_result_codes(db, 1);
    // Set before the first query, so that the checks below already wait for another process's lock
    // instead of failing at once.
    sqlite3_busy_timeout(db, static_cast<int>(kPrefsBusyWait.count()));

    // The full check: keys out of order in a B-tree pass the quick one, and writes would go on into the
    // damage.
    std::string check;
    rc = QueryText(db, "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return fail(rc, "cannot check");
    // A sound database gives the single row "ok". A damaged one gives rows describing the
    // problems, and the first of them goes into the message.
    if (check != "ok") {
        failure = OpenFailure::FileUnusable;
        error = "Preferences file " + name + " is damaged: " + check;
        sqlite3_close_v2(db);
        return nullptr;
    }

    std::string version;
    rc = QueryText(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return fail(rc, "cannot read the layout version");
    // A new database reports 0 and passes, as does layout 1; layout 2 would be refused while
    // kSchemaVersion is 1.
    if (std::atoi(version.c_str()) > kSchemaVersion) {
        failure = OpenFailure::FileUnusable;
        error = "Preferences file " + name + " was written by a newer version (layout " + version + ")";
        sqlite3_close_v2(db);
        return nullptr;
    }
    // A foreign table of our name is someone else's file: judged before anything is written to it.
    std::string table;
    rc = QueryText(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", table);
    if (rc != SQLITE_OK) return fail(rc, "cannot read");
    if (!table.empty()) {
        sqlite3_stmt* probe = nullptr;
        // Preparing is enough to resolve the column names, so the statement is finalized without
        // being stepped. A missing column gives SQLITE_ERROR, which means a foreign layout; other
        // codes, such as a lock or an I/O error, say nothing about the layout and go through fail.
        rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs LIMIT 0", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_ERROR) return fail(rc, "cannot read");
        if (rc != SQLITE_OK) {
            failure = OpenFailure::FileUnusable;
            error = "Preferences file " + name + " has an unexpected layout: " + SqliteMessage(db, rc);
            sqlite3_close_v2(db);
            return nullptr;
        }
    }

    std::string mode;
    rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fail(rc, "cannot read");
    if (mode != "wal") {
        failure = OpenFailure::Environment;
        error = "Preferences file " + name +
                ": the file system does not allow a write-ahead log (journal mode " + mode + ")";
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::string ignored;
    // Unlike WAL mode, this setting is not kept in the file, so it has to be made on every open.
    rc = QueryText(db, "PRAGMA synchronous=FULL", ignored);
    if (rc != SQLITE_OK) return fail(rc, "cannot set durable writes");

    // On an existing table the CREATE does nothing. `value` has no declared type, so SQLite
    // applies no conversion and keeps integers, doubles and text as they were bound. The literal 1
    // in user_version has to be changed together with kSchemaVersion.
    rc = sqlite3_exec(
        db,
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
        "value) WITHOUT ROWID; PRAGMA user_version=1;",
        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the table");

    // From here the store owns `db`. The failure path below must not close it, because the store's
    // destructor does so on return.
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file, db));
    std::string prepareError;
    if (!store->Prepare(prepareError)) {
        // The layout was checked above; a statement that still fails means the file is not one of ours.
        failure = existed ? OpenFailure::FileUnusable : OpenFailure::Environment;
        error = "Preferences file " + name + " has an unexpected layout: " + prepareError;
        return nullptr;
    }
    return store;
}

bool SqlitePrefsStore::Prepare(std::string& error) {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&m_Select, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&m_Upsert,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&m_Delete, "DELETE FROM prefs WHERE key = ?1"},
        {&m_DeleteAll, "DELETE FROM prefs"},
    };
    // Each entry writes straight into a member. The first failure ends the loop and leaves the
    // later members null. PERSISTENT tells SQLite that the statements will be kept and reused for
    // long.
    for (const auto& s : statements) {
        const int rc = sqlite3_prepare_v3(m_Db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            error = SqliteMessage(m_Db, rc);
            return false;
        }
    }
    return true;
}

void SqlitePrefsStore::ReportReadError(int rc) const {
    // The key combines file and result code, so a different error on the same file gets a key of
    // its own.
    Log::ErrorOnce("prefs-read:" + m_File.string() + ":" + std::to_string(rc),
                   "Preferences file " + m_File.string() + ": cannot read: " + SqliteMessage(m_Db, rc) +
                       "; reading defaults");
}

bool SqlitePrefsStore::FindRow(std::string_view key) const {
    // The reset comes first because SQLite refuses to bind to a statement that is still on a row.
    // All getters share this one select, so a caller has to finish with its row before the next
    // lookup.
    sqlite3_reset(m_Select);
    sqlite3_bind_text(m_Select, 1, TextData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(m_Select);
    if (rc == SQLITE_ROW) return true;
    // A missing key and a failed read both return false, so the getters give their default in
    // either case; the failed read is also reported.
    if (rc != SQLITE_DONE) ReportReadError(rc);
    sqlite3_reset(m_Select);
    return false;
}

std::optional<PrefType> SqlitePrefsStore::GetType(std::string_view key) const {
    if (!FindRow(key)) return std::nullopt;
    const int type = sqlite3_column_int(m_Select, 0);
    // Resetting ends the read. A select left on its row would keep its snapshot open and hold back
    // checkpoints of the log.
    sqlite3_reset(m_Select);
    // A tag outside 0 to 2 is treated as if the key were absent, so no out-of-range value is cast
    // to PrefType.
    if (type < 0 || type > 2) return std::nullopt;
    return static_cast<PrefType>(type);
}

int SqlitePrefsStore::GetInt(std::string_view key) const {
    if (!FindRow(key)) return 0;
    // The stored tag must match, or SQLite would convert: a float 2.5 read through column_int
    // would give 2, while this returns 0. GetFloat and GetString refuse other types in the same
    // way.
    const int value = sqlite3_column_int(m_Select, 0) == static_cast<int>(PrefType::Int)
                          ? sqlite3_column_int(m_Select, 1)
                          : 0;
    sqlite3_reset(m_Select);
    return value;
}

float SqlitePrefsStore::GetFloat(std::string_view key) const {
    if (!FindRow(key)) return 0.0f;
    const float value = sqlite3_column_int(m_Select, 0) == static_cast<int>(PrefType::Float)
                            ? static_cast<float>(sqlite3_column_double(m_Select, 1))
                            : 0.0f;
    sqlite3_reset(m_Select);
    return value;
}

std::string SqlitePrefsStore::GetString(std::string_view key) const {
    if (!FindRow(key)) return {};
    std::string value;
    if (sqlite3_column_int(m_Select, 0) == static_cast<int>(PrefType::String)) {
        // The text is fetched before its length, as the byte count refers to the form last asked
        // for. Assigning with that length keeps embedded zero bytes, and the copy must be made
        // before the reset, which invalidates the pointer.
        const unsigned char* text = sqlite3_column_text(m_Select, 1);
        const int bytes = sqlite3_column_bytes(m_Select, 1);
        if (text) value.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    }
    sqlite3_reset(m_Select);
    return value;
}

// Expects the parameters to be bound already. The statement is reset and its bindings cleared even
// on failure: it is then ready for the next write and holds no pointers into the caller's strings,
// which were bound with SQLITE_STATIC and not copied.
bool SqlitePrefsStore::RunWrite(sqlite3_stmt* stmt, std::string_view key, const char* what) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error("Preferences file " + m_File.string() + ": cannot " + what + " \"" + std::string(key) +
               "\": " + SqliteMessage(m_Db, rc));
    return false;
}

bool SqlitePrefsStore::SetInt(std::string_view key, int value) {
    // Binding and stepping happen within this one call, so the key's memory outlives its use. The
    // upsert replaces the tag along with the value, so a key that held a string becomes an int.
    sqlite3_bind_text(m_Upsert, 1, TextData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_Upsert, 2, static_cast<int>(PrefType::Int));
    sqlite3_bind_int(m_Upsert, 3, value);
    return RunWrite(m_Upsert, key, "store");
}

bool SqlitePrefsStore::SetFloat(std::string_view key, float value) {
    // SQLite turns a NaN into NULL, which would read back as 0, so it is refused here. Infinities
    // pass.
    if (std::isnan(value)) {
        Log::Error("Preferences file " + m_File.string() + ": \"" + std::string(key) +
                   "\" not stored: the value is not a number");
        return false;
    }
    sqlite3_bind_text(m_Upsert, 1, TextData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_Upsert, 2, static_cast<int>(PrefType::Float));
    // Widening a float to double is exact, so the cast back in GetFloat returns the same value.
    sqlite3_bind_double(m_Upsert, 3, static_cast<double>(value));
    return RunWrite(m_Upsert, key, "store");
}

bool SqlitePrefsStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_bind_text(m_Upsert, 1, TextData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_Upsert, 2, static_cast<int>(PrefType::String));
    sqlite3_bind_text(m_Upsert, 3, TextData(value), static_cast<int>(value.size()), SQLITE_STATIC);
    return RunWrite(m_Upsert, key, "store");
}

bool SqlitePrefsStore::DeleteKey(std::string_view key) {
    sqlite3_bind_text(m_Delete, 1, TextData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    // Deleting an absent key also ends in SQLITE_DONE and returns true.
    return RunWrite(m_Delete, key, "delete");
}

// The statement has no parameters; "*" merely stands in for the key in an error message.
bool SqlitePrefsStore::DeleteAll() { return RunWrite(m_DeleteAll, "*", "delete"); }

bool SqlitePrefsStore::BeginBatch() {
    // IMMEDIATE takes the write lock now (waiting for another process's write), so no write inside can fail
    // on a lock that a plain BEGIN would only ask for later.
    const int rc = sqlite3_exec(m_Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // SQLite does not nest transactions, so a second BeginBatch before EndBatch fails here and
    // returns false.
    if (rc == SQLITE_OK) return true;
    Log::Error("Preferences file " + m_File.string() + ": cannot start a batch of writes: " +
               SqliteMessage(m_Db, rc) + "; its writes are stored one by one");
    return false;
}

bool SqlitePrefsStore::EndBatch() {
    const int rc = sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Log::Error("Preferences file " + m_File.string() +
               ": cannot store a batch of writes: " + SqliteMessage(m_Db, rc));
    // A failed COMMIT, for instance on a lock, can leave the transaction open. Rolling back drops
    // the pending writes, even those whose own calls returned true, and lets later writes and
    // batches start afresh.
    sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::filesystem::path SqlitePrefsStore::MoveAside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    fs::path target = base;
    std::error_code ec;
    // The stamp counts whole seconds, so a second move within the same second finds the name taken
    // and tries "-1", then "-2". A leftover "-wal" also counts as taken, so that the moved log
    // cannot replace an older one.
    for (int n = 1; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n) {
        target = base + "-" + std::to_string(n);
    }
    // The main file goes first: if this rename fails, nothing has been moved yet.
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move " + file.string() + " to " + target.string() + ": " + ec.message();
        return {};
    }
    // The old log must go with it: replayed into a new file it would bring the damaged pages back.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, target.string() + suffix, ec);
        if (ec) {
            // A companion that cannot be renamed is deleted instead. If that fails too, the result
            // is empty although the main file already has its new name.
            fs::remove(companion, ec);
            if (ec) {
                error = "cannot move " + companion.string() + " aside: " + ec.message();
                return {};
            }
        }
    }
    return target;
}

}  // namespace velmar
