// The engine's file reader and writer: only regular files are read (a FIFO would block, a device never end)
// and no more than a cap; a write replaces only a regular file or makes a new one, whole or not at all.
#include "platform/file_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmar {
namespace {

namespace fs = std::filesystem;

fs::path Scratch(const char* name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadBack(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FileIo, OnlyRegularFilesWithinTheCapAreRead) {
    const fs::path dir = Scratch("velmar_file_io_read");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "small") << "twelve bytes";
    // Sparse: as large as it claims without taking the disk.
    { std::ofstream big(dir / "big", std::ios::binary); }
    ASSERT_EQ(truncate((dir / "big").c_str(), static_cast<off_t>(kMaxInputFileBytes) + 1), 0);
    struct Case {
        fs::path path;
        const char* expected;  // after "PATH: "
    };
    const Case cases[] = {
        {dir / "pipe", "is not a regular file (a pipe or device is not read)"},
        {"/dev/zero", "is not a regular file (a pipe or device is not read)"},
        {dir, "is a directory, not a file"},
        {dir / "missing", "cannot be read: No such file or directory"},
        {dir / "big", "is 67108865 bytes, more than the 67108864 a file may hold"},
    };
    for (const Case& c : cases) {
        std::string text = "stale", error;
        EXPECT_FALSE(ReadRegularFile(c.path, text, error)) << c.path;
        EXPECT_EQ(error, c.path.string() + ": " + c.expected);
        EXPECT_TRUE(text.empty());
    }
    std::string text, error;
    EXPECT_TRUE(ReadRegularFile(dir / "small", text, error)) << error;
    EXPECT_EQ(text, "twelve bytes");
    EXPECT_FALSE(ReadRegularFile(dir / "small", text, error, 11));
}

TEST(FileIo, AWriteReplacesOnlyARegularFile) {
    const fs::path dir = Scratch("velmar_file_io_write");
    std::string error;
    // A device node or a directory in the target's place is left as it is.
    EXPECT_FALSE(WriteFileReplacing("/dev/null", "x", error));
    EXPECT_EQ(error, "/dev/null: exists and is not a regular file; not overwritten");
    EXPECT_FALSE(fs::is_regular_file("/dev/null"));
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(WriteFileReplacing(dir / "sub", "x", error));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));

    // A stale temporary name that points elsewhere is not written through.
    std::ofstream(dir / "victim") << "keep";
    fs::create_symlink(dir / "victim", dir / "out.txt.tmp");
    ASSERT_TRUE(WriteFileReplacing(dir / "out.txt", "new contents", error)) << error;
    EXPECT_EQ(ReadBack(dir / "out.txt"), "new contents");
    EXPECT_EQ(ReadBack(dir / "victim"), "keep");
    EXPECT_FALSE(fs::exists(dir / "out.txt.tmp"));

    ASSERT_TRUE(WriteFileReplacing(dir / "out.txt", "second", error)) << error;
    EXPECT_EQ(ReadBack(dir / "out.txt"), "second");
    EXPECT_FALSE(WriteFileReplacing(dir / "no" / "such" / "dir.txt", "x", error));
    EXPECT_EQ(error.rfind((dir / "no" / "such" / "dir.txt").string() + ": cannot be written: ", 0), 0u)
        << error;
}

}  // namespace
}  // namespace velmar
