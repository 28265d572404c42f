#pragma once
// Generated content (synthesised sounds, drawn art) kept on disk between runs, so a start does not make it
// again. An entry is keyed by what made it: the running program's build id (a hash of its code, so any
// rebuild misses) and the C library's version, together with the caller's own key (names, sample rates).
// A missing, foreign, truncated or damaged entry reads as a miss; a write replaces an entry atomically, so
// processes sharing the folder never read half an entry. Without a folder or a build id the cache is off:
// every read misses and nothing is written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

class ContentCache {
public:
    ContentCache() = default;  // off
    explicit ContentCache(std::filesystem::path dir);

    // $XDG_CACHE_HOME/velmar when that is set and absolute, else ~/.cache/velmar; empty without a home.
    static std::filesystem::path UserCacheDirectory();
    // The build id of the running program in hex, and the C library's version; empty without a build id.
    static const std::string& ProgramKey();

    bool IsOn() const { return !m_Dir.empty() && !m_ProgramKey.empty(); }
    const std::filesystem::path& Directory() const { return m_Dir; }

    // `kind` names a family of entries ("clips", "art"); `key` tells entries of one kind apart.
    std::optional<std::vector<uint8_t>> Read(std::string_view kind, std::string_view key) const;
    // The same, handing a checked entry's bytes to `decode` straight from the file's pages (no copy of
    // the whole entry); true when there was one and `decode` took it.
    bool Read(std::string_view kind, std::string_view key,
              const std::function<bool(std::span<const uint8_t>)>& decode) const;
    // False when the entry could not be written (the reason is logged once per folder).
    bool Write(std::string_view kind, std::string_view key, std::span<const uint8_t> bytes) const;
    // The file an entry lives in.
    std::filesystem::path EntryPath(std::string_view kind, std::string_view key) const;

    // For tests: another program key, as a rebuilt program would have.
    void SetProgramKeyForTest(std::string key) { m_ProgramKey = std::move(key); }

    // Entries of one kind made by other builds are removed once this many newer ones exist.
    static constexpr int kKeptBuilds = 4;

private:
    std::string FullKey(std::string_view kind, std::string_view key) const;
    void Prune(std::string_view kind) const;

    std::filesystem::path m_Dir;
    std::string m_ProgramKey;
};

// Byte buffers for cache entries, in the machine's own byte order (an entry never leaves the program that
// wrote it).
class ByteWriter {
public:
    void U32(uint32_t v);
    void F32(float v);
    void Str(std::string_view s);
    void Bytes(std::span<const uint8_t> b);
    void Floats(std::span<const float> f);
    const std::vector<uint8_t>& Data() const { return m_Data; }
    std::vector<uint8_t> Take() { return std::move(m_Data); }

private:
    std::vector<uint8_t> m_Data;
};

// Every read checks the bounds: past the end it fails and leaves Ok() false from then on.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_Data(data) {}
    uint32_t U32();
    float F32();
    std::string Str();
    // `n` bytes, or false.
    bool Bytes(uint8_t* out, size_t n);
    bool Floats(std::vector<float>& out, size_t n);
    bool Ok() const { return m_Ok; }
    bool AtEnd() const { return m_Ok && m_Pos == m_Data.size(); }
    size_t Position() const { return m_Pos; }

private:
    bool Take(void* out, size_t n);
    std::span<const uint8_t> m_Data;
    size_t m_Pos = 0;
    bool m_Ok = true;
};

}  // namespace velmar
