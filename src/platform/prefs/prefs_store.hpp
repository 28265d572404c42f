#pragma once
// The persistent preference store: ints, floats and strings under string keys.
//
// A key holds one value of one type. Writing a key with another type replaces it; reading a key as a type it
// does not hold gives that type's absent default (0, 0.0, ""), as reading an absent key does. HasKey is true
// whatever the type. Every write is durable when it returns (a crash or kill afterwards keeps it); a write
// that could not be stored logs one error naming the file and key, and returns false.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmar {

enum class PrefType { Int = 0, Float = 1, String = 2 };

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    virtual int GetInt(std::string_view key) const = 0;
    virtual float GetFloat(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key) const = 0;
    // The type the key holds, or nothing when it is absent.
    virtual std::optional<PrefType> GetType(std::string_view key) const = 0;
    bool HasKey(std::string_view key) const { return GetType(key).has_value(); }

    virtual bool SetInt(std::string_view key, int value) = 0;
    // NaN is refused (logged, the key keeps its value): it would not read back as what was written.
    virtual bool SetFloat(std::string_view key, float value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;

    // Writes between these two calls are stored together or not at all (a crash in between keeps every old
    // value), and are durable when EndBatch returns. Use PrefsBatch. A store without transactions does
    // nothing.
    virtual bool BeginBatch() { return true; }
    virtual bool EndBatch() { return true; }
};

// Groups the writes of its scope into one batch, so that what belongs together (a best time, its stars and
// the star total) is never found half written.
class PrefsBatch {
public:
    explicit PrefsBatch(PrefsStore& store) : m_Store(store), m_Open(store.BeginBatch()) {}
    ~PrefsBatch() {
        if (m_Open) m_Store.EndBatch();
    }
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

private:
    PrefsStore& m_Store;
    bool m_Open;
};

// Where prefs and boards live: `overrideDir` when given (--data-dir), else $XDG_DATA_HOME/velmar (when set
// and absolute), else ~/.local/share/velmar. Empty when no home can be found.
std::filesystem::path UserDataDirectory(
    const std::optional<std::filesystem::path>& overrideDir = std::nullopt);

inline constexpr const char* kPrefsFileName = "prefs.db";

// Opens (creating the directory and file) `dataDir`/`fileName` (prefs.db, or another store of the same kind).
// Never fails: a corrupt or unreadable file is moved aside and an empty store started; when no file can be
// used at all, the error is logged and an in-memory store is returned so that the game still runs.
std::unique_ptr<PrefsStore> OpenPrefsStore(const std::filesystem::path& dataDir,
                                           const char* fileName = kPrefsFileName);
// How long a store waits for another process (a second game on the same data directory) to finish a write.
inline constexpr std::chrono::milliseconds kPrefsBusyWait{5000};

}  // namespace velmar
