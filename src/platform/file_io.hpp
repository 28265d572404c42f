#pragma once
// Reading the files players and modders edit, and writing the files a run leaves behind, without the ways a
// plain stream goes wrong: a FIFO or device that blocks or never ends, a directory, a full disk that leaves
// an empty file, a target that is not a file at all.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmar {

// The largest scene, template, track or bindings file a reader takes (the biggest shipped scene is about
// 1 MB); anything larger is refused rather than read until memory runs out.
constexpr size_t kMaxInputFileBytes = size_t{64} << 20;

// Reads a whole regular file of at most `maxBytes`. On failure `error` reads "FILE: why" and nothing was
// blocked on: a FIFO, device or directory is refused without reading from it.
bool ReadRegularFile(const std::filesystem::path& file, std::string& text, std::string& error,
                     size_t maxBytes = kMaxInputFileBytes);

// Writes `data` to a temporary file beside `file`, flushes it to the disk and renames it over `file`, so the
// target holds either its old contents or all the new ones. A target that exists and is not a regular file
// (a device node, a directory, a FIFO) is refused. Every write, flush and close is checked.
bool WriteFileReplacing(const std::filesystem::path& file, std::string_view data, std::string& error);

// The same for a file written while a run goes (a per-step trace): what is written goes through a fixed
// buffer into a temporary file beside the target, and Commit flushes it to the disk and renames it over the
// target. Nothing is allocated per write. Uncommitted (a failed write, or destroyed first), the temporary
// file is removed and the target keeps its old contents.
class StreamingFileReplacer {
public:
    StreamingFileReplacer() = default;
    ~StreamingFileReplacer();
    StreamingFileReplacer(const StreamingFileReplacer&) = delete;
    StreamingFileReplacer& operator=(const StreamingFileReplacer&) = delete;

    // Refuses a target that exists and is not a regular file, as WriteFileReplacing does.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool IsOpen() const { return m_Fd >= 0; }
    // The first failure is kept and reported by Commit; later writes do nothing.
    void Write(std::string_view data);
    bool Commit(std::string& error);

private:
    bool Drain();
    void Discard();

    std::filesystem::path m_File;
    std::filesystem::path m_Temp;
    int m_Fd = -1;
    int m_Errno = 0;
    size_t m_Used = 0;
    char m_Buffer[1 << 16];
};

}  // namespace velmar
