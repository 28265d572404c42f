/*
 * Reads whole regular files with a size limit and replaces files by way of a temporary one. Both
 * writers refuse a target that exists but is not a regular file, write to the target's name plus
 * ".tmp", call fsync, close, and only then rename. The streaming writer needs Open, then any
 * number of Write calls, then Commit; its first errno is kept in m_Errno, which turns later writes
 * into no-ops and makes Commit fail.
 */
#include "platform/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace velmar {
namespace {

std::string Why(const std::filesystem::path& file, const std::string& what) {
    return file.string() + ": " + what;
}

// Owns one descriptor and closes it on every return path; a negative value means there is nothing
// to close.
class Fd {
public:
    explicit Fd(int fd) : m_Fd(fd) {}
    ~Fd() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_Fd; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor does not close it
    // a second time.
    int Release() { return std::exchange(m_Fd, -1); }

private:
    int m_Fd;
};

// One write may take only part of the data, so the loop goes on from `done` until all of it is
// written. Empty data succeeds without a call.
bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadRegularFile(const std::filesystem::path& file, std::string& text, std::string& error,
                     size_t maxBytes) {
    text.clear();
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting for one.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        error = Why(file, std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }
    // The checks query the open descriptor, not the path, so they describe the very file that is
    // read below.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        error = Why(file, std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = Why(file, "is a directory, not a file");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = Why(file, "is not a regular file (a pipe or device is not read)");
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = Why(file, "is " + std::to_string(st.st_size) + " bytes, more than the " +
                              std::to_string(maxBytes) + " a file may hold");
        return false;
    }
    // The reported size only saves reallocations; the loop reads until end of file, whatever that
    // size was.
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            error = Why(file, std::string("cannot be read: ") + std::strerror(errno));
            text.clear();
            return false;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            error = Why(file, "grew past the " + std::to_string(maxBytes) + " bytes a file may hold");
            text.clear();
            return false;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    return true;
}

bool WriteFileReplacing(const std::filesystem::path& file, std::string_view data, std::string& error) {
    struct stat st {};
    // A failing stat, as for a target that does not exist yet, passes this check; the open below
    // reports real trouble.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = Why(file, "exists and is not a regular file; not overwritten");
        return false;
    }
    const std::filesystem::path temp = file.string() + ".tmp";
    // O_EXCL with a fresh name: never write through whatever a stale temporary name points to.
    ::unlink(temp.c_str());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.Get() < 0) {
        error = Why(file, std::string("cannot be written: ") + std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd.Get(), data);
    // errno is saved after each step because the calls that follow may overwrite it; the message
    // then names the first step that failed.
    const int writeErrno = errno;
    const bool synced = written && ::fsync(fd.Get()) == 0;
    const int syncErrno = errno;
    // Closed by hand because the destructor would drop the result, and close can still report a
    // write error.
    const bool closed = ::close(fd.Release()) == 0;
    if (!written || !synced || !closed) {
        const int e = !written ? writeErrno : (!synced ? syncErrno : errno);
        ::unlink(temp.c_str());
        error = Why(file, std::string("cannot be written: ") + std::strerror(e));
        return false;
    }
    // Both names are in the same directory, so the rename swaps the file in one step and readers
    // see old or new contents, not a mixture.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        error = Why(file, std::string("cannot be written: ") + std::strerror(e));
        return false;
    }
    return true;
}

StreamingFileReplacer::~StreamingFileReplacer() { Discard(); }

bool StreamingFileReplacer::Open(const std::filesystem::path& file, std::string& error) {
    // Opening again drops an uncommitted earlier file together with its temporary.
    Discard();
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = Why(file, "exists and is not a regular file; not overwritten");
        return false;
    }
    m_File = file;
    m_Temp = file.string() + ".tmp";
    ::unlink(m_Temp.c_str());
    m_Fd = ::open(m_Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_Fd < 0) {
        error = Why(file, std::string("cannot be written: ") + std::strerror(errno));
        return false;
    }
    m_Errno = 0;
    m_Used = 0;
    return true;
}

// Empties the buffer into the file. The buffer counts as empty even after a failure, since m_Errno
// already dooms the commit.
bool StreamingFileReplacer::Drain() {
    if (m_Errno == 0 && m_Used > 0 && !WriteAll(m_Fd, std::string_view(m_Buffer, m_Used))) m_Errno = errno;
    m_Used = 0;
    return m_Errno == 0;
}

void StreamingFileReplacer::Write(std::string_view data) {
    if (m_Fd < 0 || m_Errno != 0) return;
    // With 65000 bytes held and 1000 arriving, 66000 exceeds 65536, so the held bytes go out first
    // and the new ones start at offset 0.
    if (m_Used + data.size() > sizeof m_Buffer && !Drain()) return;
    // Data larger than the whole buffer is written directly; the drain above has already run for
    // it, so the order is kept.
    if (data.size() > sizeof m_Buffer) {
        if (!WriteAll(m_Fd, data)) m_Errno = errno;
        return;
    }
    std::memcpy(m_Buffer + m_Used, data.data(), data.size());
    m_Used += data.size();
}

bool StreamingFileReplacer::Commit(std::string& error) {
    if (m_Fd < 0) {
        error = Why(m_File, "cannot be written: it was never opened");
        return false;
    }
    Drain();
    if (m_Errno == 0 && ::fsync(m_Fd) != 0) m_Errno = errno;
    // The close runs even after an earlier failure, but its error is kept only if it is the first.
    if (::close(m_Fd) != 0 && m_Errno == 0) m_Errno = errno;
    // From here Discard finds nothing open, so the destructor leaves the committed file alone.
    m_Fd = -1;
    if (m_Errno == 0 && ::rename(m_Temp.c_str(), m_File.c_str()) != 0) m_Errno = errno;
    if (m_Errno != 0) {
        ::unlink(m_Temp.c_str());
        error = Why(m_File, std::string("cannot be written: ") + std::strerror(m_Errno));
        return false;
    }
    return true;
}

// An open descriptor is the sign that a temporary file exists; without one this does nothing, so
// repeated calls are harmless.
void StreamingFileReplacer::Discard() {
    if (m_Fd < 0) return;
    ::close(m_Fd);
    m_Fd = -1;
    ::unlink(m_Temp.c_str());
}

}  // namespace velmar
