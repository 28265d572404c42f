/*
 * Stores generated byte blocks as files and hands them back when header and checksum agree. Kind
 * and key are joined with the program key into one full key, whose hash names the file and whose
 * text is repeated inside it. Write fills a temporary file, renames it into place and then prunes
 * that kind; Read maps the file, checks it from the front and passes the payload to a decoder.
 * ByteWriter and ByteReader handle the header, so Write and Read must keep the same field order.
 */
#include "platform/content_cache.hpp"

#include <elf.h>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/log.hpp"

namespace velmar {
namespace {

constexpr char kMagic[8] = {'V', 'E', 'L', 'C', 'A', 'C', 'H', '1'};

// Fast enough to check a few megabytes in about a millisecond; it catches damage, not tampering (an
// entry is only ever what this program wrote).
uint64_t Checksum(std::span<const uint8_t> bytes) {
    // Four lanes each take eight bytes of a 32-byte block, and the bytes left over are mixed in
    // singly. For 70 bytes, two blocks go through the lanes and the last 6 bytes go straight into
    // h.
    uint64_t lanes[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                         0x27D4EB2F165667C5ull};
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            // Copied with memcpy because the payload follows a key of variable length and need not
            // be aligned to eight bytes.
            std::memcpy(&w, bytes.data() + i + 8 * k, 8);
            lanes[k] = (lanes[k] ^ w) * 0xFF51AFD7ED558CCDull;
            lanes[k] ^= lanes[k] >> 31;
        }
    }
    uint64_t h = bytes.size();
    for (uint64_t lane : lanes) h = (h ^ lane) * 0xC4CEB9FE1A85EC53ull;
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h ^ (h >> 33);
}

// The hash only picks the file name. Two full keys that hash alike share one file and replace each
// other's entry; the key text in the header then turns the other's read into a miss.
uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    return h;
}

std::string Hex(const uint8_t* p, size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// dl_iterate_phdr stops at the first nonzero result. Both exits return 1, so the libraries listed
// after the program are not searched, and a program without the note leaves the string empty.
int FindBuildId(dl_phdr_info* info, size_t /*size*/, void* out) {
    // The first object listed is the program itself.
    auto& id = *static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
        const uint8_t* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const uint8_t* name = p + sizeof note;
            // Name and descriptor are padded to multiples of four: a five-byte name takes (5 + 3)
            // & ~3 = 8 bytes.
            const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
            if (desc + note.n_descsz > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                id = Hex(desc, note.n_descsz);
                return 1;
            }
            p = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

void WarnOnce(const std::filesystem::path& dir, const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    if (warned.insert(dir.string()).second) Log::Warning(text);
}

}  // namespace

ContentCache::ContentCache(std::filesystem::path dir) : m_Dir(std::move(dir)), m_ProgramKey(ProgramKey()) {}

std::filesystem::path ContentCache::UserCacheDirectory() {
    // The XDG base-directory rules say relative values are to be ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "velmar";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "velmar";
    return {};
}

const std::string& ContentCache::ProgramKey() {
    static const std::string key = [] {
        std::string id;
        dl_iterate_phdr(&FindBuildId, &id);
        // Without a build id the result stays empty, which IsOn() tests for. The library version
        // alone would let a rebuilt program read the entries of the old one.
        return id.empty() ? id : id + "/glibc-" + gnu_get_libc_version();
    }();
    return key;
}

std::string ContentCache::FullKey(std::string_view kind, std::string_view key) const {
    // The line breaks keep the parts apart: kind "ab" with key "c" and kind "a" with key "bc" give
    // different texts.
    std::string full = m_ProgramKey;
    full += '\n';
    full += kind;
    full += '\n';
    full += key;
    return full;
}

std::filesystem::path ContentCache::EntryPath(std::string_view kind, std::string_view key) const {
    // Sixteen hex digits and the terminating zero. Prune finds entries by the kind, dash and .bin
    // of this name, so the two must change together.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(FullKey(kind, key))));
    return m_Dir / (std::string(kind) + "-" + hash + ".bin");
}

std::optional<std::vector<uint8_t>> ContentCache::Read(std::string_view kind, std::string_view key) const {
    std::optional<std::vector<uint8_t>> out;
    // The callback copies because the span points into a mapping that is gone once the inner Read
    // returns. An empty optional means a miss.
    Read(kind, key, [&out](std::span<const uint8_t> bytes) {
        out.emplace(bytes.begin(), bytes.end());
        return true;
    });
    return out;
}

bool ContentCache::Read(std::string_view kind, std::string_view key,
                        const std::function<bool(std::span<const uint8_t>)>& decode) const {
    if (!IsOn()) return false;
    const int fd = ::open(EntryPath(kind, key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    void* map =
        sized ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    // The mapping stays valid after the descriptor is closed, and also when another process
    // renames a new entry over this one, since it holds on to the old file.
    if (map == MAP_FAILED) return false;
    const std::span<const uint8_t> file(static_cast<const uint8_t*>(map), static_cast<size_t>(st.st_size));
    // Header: magic, the full key (so two keys with one file name never mix), payload size, checksum.
    bool ok = false;
    ByteReader r(file);
    char magic[sizeof kMagic];
    if (r.Bytes(reinterpret_cast<uint8_t*>(magic), sizeof magic) &&
        std::memcmp(magic, kMagic, sizeof magic) == 0 && r.Str() == FullKey(kind, key)) {
        const uint32_t lo = r.U32(), hi = r.U32(), sumLo = r.U32(), sumHi = r.U32();
        const uint64_t payload = uint64_t{hi} << 32 | lo;
        const size_t at = r.Position();
        const std::span<const uint8_t> body = file.subspan(std::min(at, file.size()));
        // The order matters: size, then checksum, then decode, so the decoder is not run on a
        // damaged entry. The size must match exactly, so extra bytes at the end are a miss too, as
        // is a false from decode.
        ok = r.Ok() && body.size() == payload && Checksum(body) == (uint64_t{sumHi} << 32 | sumLo) &&
             decode(body);
    }
    ::munmap(map, file.size());
    return ok;
}

bool ContentCache::Write(std::string_view kind, std::string_view key, std::span<const uint8_t> bytes) const {
    if (!IsOn()) return false;
    std::error_code ec;
    std::filesystem::create_directories(m_Dir, ec);
    const std::filesystem::path path = EntryPath(kind, key);
    // A name of this process's own, renamed over the entry when complete.
    const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
    ByteWriter header;
    header.Bytes({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic});
    header.Str(FullKey(kind, key));
    const uint64_t size = bytes.size(), sum = Checksum(bytes);
    header.U32(static_cast<uint32_t>(size));
    header.U32(static_cast<uint32_t>(size >> 32));
    header.U32(static_cast<uint32_t>(sum));
    header.U32(static_cast<uint32_t>(sum >> 32));
    bool ok = false;
    {
        // The inner block closes the stream before the rename. The result of flush() is tested
        // because buffered writes can fail late, for example on a full disk.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(header.Data().data()),
                      static_cast<std::streamsize>(header.Data().size()));
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            ok = static_cast<bool>(out.flush());
        }
    }
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        WarnOnce(m_Dir, "Cannot write the content cache in " + m_Dir.string() +
                            ": generated sounds and art are made again at every start");
        return false;
    }
    Prune(kind);
    return true;
}

void ContentCache::Prune(std::string_view kind) const {
    // Entries of older builds: keep those of the newest few builds (several checkouts may share the folder).
    const std::string prefix = std::string(kind) + "-";
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> entries;
    for (const auto& e : std::filesystem::directory_iterator(m_Dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || e.path().extension() != ".bin") continue;
        std::error_code timeError;
        const auto time = e.last_write_time(timeError);
        if (!timeError) entries.emplace_back(time, e.path());
    }
    // One entry per key and build; a kind has few keys, so this keeps several builds' worth.
    constexpr size_t kMostEntries = 64 * kKeptBuilds;
    // The limit is 64 * 4 = 256 files of one kind. With 260, the sort puts the newest first and
    // the loop removes the last 4.
    if (entries.size() <= kMostEntries) return;
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = kMostEntries; i < entries.size(); ++i) std::filesystem::remove(entries[i].second, ec);
}

// ---- bytes -------------------------------------------------------------------------------------------

void ByteWriter::U32(uint32_t v) { Bytes({reinterpret_cast<const uint8_t*>(&v), sizeof v}); }
void ByteWriter::F32(float v) { Bytes({reinterpret_cast<const uint8_t*>(&v), sizeof v}); }
// The length comes first, then the characters without a terminator: "abc" takes 4 + 3 = 7 bytes.
void ByteWriter::Str(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}
void ByteWriter::Bytes(std::span<const uint8_t> b) { m_Data.insert(m_Data.end(), b.begin(), b.end()); }
void ByteWriter::Floats(std::span<const float> f) {
    Bytes({reinterpret_cast<const uint8_t*>(f.data()), f.size_bytes()});
}

bool ByteReader::Take(void* out, size_t n) {
    // m_Pos does not pass the size, so the subtraction cannot wrap, whereas m_Pos + n could. A
    // failed read leaves the position where it was.
    if (!m_Ok || n > m_Data.size() - m_Pos) {
        m_Ok = false;
        return false;
    }
    if (n > 0) std::memcpy(out, m_Data.data() + m_Pos, n);
    m_Pos += n;
    return true;
}

uint32_t ByteReader::U32() {
    uint32_t v = 0;
    return Take(&v, sizeof v) ? v : 0;
}

float ByteReader::F32() {
    float v = 0.0f;
    return Take(&v, sizeof v) ? v : 0.0f;
}

std::string ByteReader::Str() {
    const uint32_t n = U32();
    if (!m_Ok || n > m_Data.size() - m_Pos) {
        m_Ok = false;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(m_Data.data() + m_Pos), n);
    m_Pos += n;
    return s;
}

bool ByteReader::Bytes(uint8_t* out, size_t n) { return Take(out, n); }

bool ByteReader::Floats(std::vector<float>& out, size_t n) {
    // Dividing the bytes left avoids an overflow in n * sizeof(float). With 10 bytes left, 10 / 4
    // = 2, so two floats fit, while asking for three fails and leaves out unchanged.
    if (!m_Ok || n > (m_Data.size() - m_Pos) / sizeof(float)) {
        m_Ok = false;
        return false;
    }
    out.resize(n);
    return Take(out.data(), n * sizeof(float));
}

}  // namespace velmar
