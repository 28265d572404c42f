#pragma once
// The preference store on one SQLite file: WAL journal, synchronous=FULL, each write its own transaction,
// so a write that returned survives a crash or kill of the process. Values are bound, never spliced into
// SQL. Main thread only.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/prefs_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace velmar {

// Whether an SQLite result code says the file itself is damaged or foreign (and may be moved aside), rather
// than that the moment or the machine failed (locks, read-only, a full disk, I/O errors).
bool SqliteFileIsAtFault(int rc);

class SqlitePrefsStore final : public PrefsStore {
public:
    enum class OpenFailure {
        None,
        FileUnusable,  // the file is corrupt, not a database, unreadable or of a foreign schema
        Environment,  // the file may be fine but cannot be used now (read-only, disk full, no memory, no dir)
        Busy,         // another process held a lock that SQLite does not wait for (a journal mode change)
    };

    // Opens or creates `file`. On failure returns null and sets `failure` and `error` (a full sentence
    // naming the file and the cause); nothing is logged here.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& file, OpenFailure& failure,
                                                  std::string& error);
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    const std::filesystem::path& File() const { return m_File; }

    int GetInt(std::string_view key) const override;
    float GetFloat(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;
    std::optional<PrefType> GetType(std::string_view key) const override;

    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    bool BeginBatch() override;
    bool EndBatch() override;

    // Renames `file` and its -wal/-shm companions to `<file>.corrupt-YYYYMMDD-HHMMSS[-N]`; returns the new
    // path of the main file, or empty with `error` set.
    static std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error);

    // Bumped when the table layout changes; a file of a later layout is not ours to rewrite.
    static constexpr int kSchemaVersion = 1;

private:
    SqlitePrefsStore(std::filesystem::path file, sqlite3* db);
    bool Prepare(std::string& error);
    // Runs the select for `key`; true when a row was found (the statement is left on it until Reset).
    bool FindRow(std::string_view key) const;
    bool RunWrite(sqlite3_stmt* stmt, std::string_view key, const char* what);
    void ReportReadError(int rc) const;

    std::filesystem::path m_File;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Upsert = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    sqlite3_stmt* m_DeleteAll = nullptr;
};

}  // namespace velmar
