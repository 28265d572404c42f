// A durable prefs write and a read through our store, beside the same statements on a bare SQLite
// connection with the same settings (WAL, synchronous=FULL, one transaction per write).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"

namespace velmar {
namespace {

// Owns a fresh directory for one benchmark run and deletes it with its contents on destruction.
// Declare it before a store opened inside it: locals are destroyed in reverse order, so the store
// goes first.
class BenchDir {
public:
    BenchDir() {
        // Beside the build, not in /tmp, which may be a memory file system where fsync costs nothing.
        std::string templ = (std::filesystem::current_path() / "prefs-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer, so templ holds the real name
        // only after this call. It returns null on failure.
        if (!mkdtemp(templ.data())) std::abort();
        path = templ;
    }
    ~BenchDir() {
        // The error_code overload reports a failed removal through ec, where the other would throw
        // out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// Cycles through 24 keys: 0 gives Leveltime1, 23 gives Leveltime24, and 24 is back at Leveltime1.
// In the write benchmarks the first 24 writes insert rows and later ones update them.
std::string Key(int i) { return "Leveltime" + std::to_string(i % 24 + 1); }

void PrefsWriteOurs(benchmark::State& state) {
    BenchDir dir;
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.path);
    int i = 0;
    for (auto _ : state) {
        if (!prefs->SetFloat(Key(i), static_cast<float>(i) * 0.25f)) state.SkipWithError("write failed");
        ++i;
    }
}

// The caller owns the returned connection and must close it. The synchronous setting belongs to
// the connection and is not stored in the file, so it has to be set here on each open.
sqlite3* OpenReference(const std::filesystem::path& dir) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "ref.db").string().c_str(), &db);
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS prefs (key TEXT "
        "PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;",
        nullptr, nullptr, nullptr);
    return db;
}

void PrefsWriteReference(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = OpenReference(dir.path);
    sqlite3_stmt* upsert = nullptr;
    // There is no explicit BEGIN, so each step commits its own transaction. The constant 1 is the
    // type tag that PrefsReadReference checks for.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO prefs (key, type, value) VALUES (?1, 1, ?2) ON CONFLICT (key) DO UPDATE SET "
        "type = excluded.type, value = excluded.value",
        -1, &upsert, nullptr);
    int i = 0;
    for (auto _ : state) {
        const std::string key = Key(i);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so key must stay
        // alive and unchanged through the step below.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_double(upsert, 2, static_cast<double>(i) * 0.25);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError("write failed");
        // A stepped statement must be reset before the next iteration can bind new values to it.
        sqlite3_reset(upsert);
        ++i;
    }
    // Finalize comes first: sqlite3_close refuses to close a connection that still has prepared
    // statements.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

void PrefsReadOurs(benchmark::State& state) {
    BenchDir dir;
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir.path);
    // Fills the whole key cycle before timing, from 40 for Leveltime1 to 63 for Leveltime24, so
    // the timed reads look up stored keys.
    for (int i = 0; i < 24; ++i) prefs->SetFloat(Key(i), 40.0f + static_cast<float>(i));
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(prefs->GetFloat(Key(i++)));
}

void PrefsReadReference(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = OpenReference(dir.path);
    sqlite3_exec(db, "INSERT OR REPLACE INTO prefs VALUES ('Leveltime1', 1, 40.0)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &select, nullptr);
    int i = 0;
    for (auto _ : state) {
        const std::string key = Key(i++);
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        float value = 0.0f;
        // The value is read only when a row exists and its tag is 1; otherwise the result stays 0.
        if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_int(select, 0) == 1) {
            value = static_cast<float>(sqlite3_column_double(select, 1));
        }
        benchmark::DoNotOptimize(value);
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Writes are measured in wall-clock time because waiting for the disk to sync uses hardly any CPU
// time. The reads below keep the default CPU time.
BENCHMARK(PrefsWriteOurs)->Name("PrefsWrite/ours")->UseRealTime();
BENCHMARK(PrefsWriteReference)->Name("PrefsWrite/reference")->UseRealTime();
BENCHMARK(PrefsReadOurs)->Name("PrefsRead/ours");
BENCHMARK(PrefsReadReference)->Name("PrefsRead/reference");

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
