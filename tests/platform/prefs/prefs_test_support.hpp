#pragma once
// A scratch directory per test and a way to run this test binary again as a helper process.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace velmar::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

struct HelperProcess {
    pid_t pid = -1;
    int stdoutFd = -1;  // read end of the helper's standard output
};

// Starts this executable again; a static initialiser in prefs_helper_process.cpp sees the variables, runs
// `mode` on `dir` and exits before any test runs.
HelperProcess SpawnPrefsHelper(const std::string& mode, const std::filesystem::path& dir);
// Waits for the helper; returns its raw wait status.
int WaitForHelper(const HelperProcess& helper);
std::string ReadAll(int fd);

}  // namespace velmar::test
