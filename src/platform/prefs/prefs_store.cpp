/*
 * Finds the directory for saved data and opens a preference store in it, falling back step by
 * step. OpenPrefsStore creates the directory, tries the SQLite file, moves an unusable file aside
 * and tries once more. Whenever a step fails for good, it logs the reason and returns a memory
 * store, so callers get a working store and not null.
 */
#include "platform/prefs/prefs_store.hpp"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

// An empty HOME counts as unset, and the user database is asked next. An empty path means neither
// gave a home.
std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

std::unique_ptr<PrefsStore> InMemoryFallback(const std::string& why) {
    Log::Error(why + "; progress will not be saved in this run");
    return std::make_unique<MemoryPrefsStore>();
}

// SQLite's busy wait does not cover every lock at open (two games starting at once both switch the new file
// to its write-ahead log): such an open is tried again for as long as a write is waited for.
std::unique_ptr<SqlitePrefsStore> OpenWaiting(const std::filesystem::path& file,
                                              SqlitePrefsStore::OpenFailure& failure, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + kPrefsBusyWait;
    while (true) {
        // The deadline is checked only after an attempt, so at least one is made. Only Busy is
        // retried; other failures return null at once, with failure and error telling why.
        auto store = SqlitePrefsStore::Open(file, failure, error);
        if (store || failure != SqlitePrefsStore::OpenFailure::Busy ||
            std::chrono::steady_clock::now() > deadline)
            return store;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::filesystem::path UserDataDirectory(const std::optional<std::filesystem::path>& overrideDir) {
    if (overrideDir && !overrideDir->empty()) return *overrideDir;
    // The XDG base-directory rules say relative values are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "velmar";
    }
    const std::filesystem::path home = HomeDirectory();
    if (home.empty()) return {};
    return home / ".local" / "share" / "velmar";
}

std::unique_ptr<PrefsStore> OpenPrefsStore(const std::filesystem::path& dataDir, const char* fileName) {
    if (dataDir.empty())
        return InMemoryFallback("No data directory: neither XDG_DATA_HOME nor a home is set");
    std::error_code ec;
    // The error_code form reports failure without throwing, and a directory that already exists is
    // no error.
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        return InMemoryFallback("Cannot create the data directory " + dataDir.string() + ": " + ec.message());

    const std::filesystem::path file = dataDir / fileName;
    SqlitePrefsStore::OpenFailure failure;
    std::string error;
    if (auto store = OpenWaiting(file, failure, error)) return store;
    // Only a file reported as unusable may be moved. A busy one, for instance, can hold good data
    // that another process is using.
    if (failure != SqlitePrefsStore::OpenFailure::FileUnusable) return InMemoryFallback(error);

    std::string moveError;
    const std::filesystem::path moved = SqlitePrefsStore::MoveAside(file, moveError);
    if (moved.empty()) return InMemoryFallback(error + "; " + moveError);
    Log::Error(error + "; moved it to " + moved.string() + " and started with " +
               (std::string_view(fileName) == kPrefsFileName ? "empty preferences" : "an empty store"));

    if (auto store = OpenWaiting(file, failure, error)) return store;
    return InMemoryFallback(error);
}

}  // namespace velmar
