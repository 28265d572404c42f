// The helper side of the multi-process prefs tests: when this binary is started with VELMAR_PREFS_HELPER
// set, it does that job here, before main, and exits without running any test.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/prefs_test_support.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"
#include "platform/services/local_game_services.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

// Runs both ends of a two-process test: the parent starts this same executable as a child, and the
// child works on a preferences directory instead of running tests. The parent passes the job and
// directory through two environment variables, which a static initialiser in the child reads
// before opening the store and choosing a job. Each job ends in `_Exit`, so the exit code or the
// killing signal is its verdict, while standard output carries its report through a pipe. The
// parent reads that pipe first and waits afterwards, because waiting also closes the read end.
extern char** environ;

namespace velmar::test {
namespace {

// Uses raw `write` rather than a buffered stream, so a line is already in the pipe when this
// returns and a SIGKILL cannot take it back. A pipe may accept only part of the text, hence the
// loop.
void WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) std::_Exit(3);
        done += static_cast<size_t>(n);
    }
}

// Writes a known set and leaves without closing anything, as a crash after the last write would.
[[noreturn]] void WriteSet(PrefsStore& prefs) {
    // The chain stops at the first failed write. Its order matters: "gone" must exist before it is
    // deleted, and "retyped" holds an integer before a string replaces it.
    bool ok =
        prefs.SetInt("levelAt", 5) && prefs.SetInt("maxLevel", 7) && prefs.SetFloat("Leveltime3", 41.25f) &&
        prefs.SetString("tip", "Say \"hi\"; it's fine'); DROP TABLE prefs; --") && prefs.SetInt("gone", 1) &&
        prefs.DeleteKey("gone") && prefs.SetInt("retyped", 3) && prefs.SetString("retyped", "now text");
    std::_Exit(ok ? 0 : 4);
}

[[noreturn]] void Dump(PrefsStore& prefs) {
    WriteLine("open " + std::to_string(prefs.GetInt("open")));
    WriteLine("levelAt " + std::to_string(prefs.GetInt("levelAt")));
    WriteLine("has_maxLevel " + std::to_string(prefs.HasKey("maxLevel")));
    std::_Exit(0);
}

// Writes until killed, reporting each write on standard output only after the call returned.
[[noreturn]] void WriteStream(PrefsStore& prefs, const std::string& prefix) {
    for (int i = 0;; ++i) {
        // Key and value both follow from i, so a reader can recompute them from the acknowledged
        // index alone: i = 7 gives 7 % 3 = 1, a float of 3.5.
        const std::string key = prefix + std::to_string(i);
        bool ok = false;
        switch (i % 3) {
            case 0:
                ok = prefs.SetInt(key, i * 7);
                break;
            case 1:
                ok = prefs.SetFloat(key, static_cast<float>(i) * 0.5f);
                break;
            default:
                ok = prefs.SetString(key, "value " + std::to_string(i));
                break;
        }
        if (!ok) std::_Exit(5);
        WriteLine("k " + std::to_string(i));
        // The counter is overwritten each round, after its key, so a kill between this write and
        // its "c" line leaves the stored counter one ahead of the last acknowledged one.
        if (!prefs.SetInt(prefix + "counter", i)) std::_Exit(5);
        WriteLine("c " + std::to_string(i));
    }
}

// One of several games started at once on one data directory: both stores must be the files, and every
// write must land. Exit 0, or 6 (a store fell back to memory) or 7 (a write failed).
[[noreturn]] void OpenBoth(std::unique_ptr<PrefsStore> prefs, const std::filesystem::path& dir,
                           const std::string& id) {
    if (!dynamic_cast<SqlitePrefsStore*>(prefs.get())) std::_Exit(6);
    Engine engine;
    LocalGameServices boards(dir, MakeGameServicesCatalogue(), LocalGameServicesSettings{"player" + id});
    boards.SetVerifier([](const ScoreSubmission&) { return ScoreResult{true, {}}; });
    boards.Authenticate(nullptr);
    boards.OnFrameBegin(engine);
    bool stored = false;
    for (int i = 0; i < 20; ++i) {
        if (!prefs->SetInt("game" + id + "_" + std::to_string(i), i)) std::_Exit(7);
        boards.ReportScore({40000 + i, std::string(GPGSIds::leaderboard_level[0]), "a track"},
                           [&](const ScoreResult& r) { stored = r.stored; });
        boards.OnFrameBegin(engine);
        if (!stored) std::_Exit(7);
    }
    // The cast above only covers `prefs`; a fallback in `boards` is recognised by the word
    // "memory" in the log.
    std::_Exit(Log::Count("memory") == 0 ? 0 : 6);
}

// Returns only when either variable is missing. Otherwise a job ends the process, and an unknown
// mode exits with 2.
bool RunHelperIfAsked() {
    const char* mode = std::getenv("VELMAR_PREFS_HELPER");
    const char* dir = std::getenv("VELMAR_PREFS_HELPER_DIR");
    if (!mode || !dir) return false;
    Log::SetEchoToStderr(true);
    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir);
    const std::string m = mode;
    if (m.rfind("open-both:", 0) == 0) OpenBoth(std::move(prefs), dir, m.substr(std::strlen("open-both:")));
    if (m == "write-set") WriteSet(*prefs);
    if (m == "dump") Dump(*prefs);
    // `rfind` at position 0 is a prefix test; "write-stream:r5_" passes on "r5_" as the key
    // prefix.
    if (m.rfind("write-stream:", 0) == 0) WriteStream(*prefs, m.substr(std::strlen("write-stream:")));
    std::_Exit(2);
}

[[maybe_unused]] const bool kRanAsHelper = RunHelperIfAsked();

}  // namespace

ScratchDir::ScratchDir() {
    // `mkdtemp` replaces the X characters in place, so it needs a writable string.
    std::string templ = (std::filesystem::temp_directory_path() / "velmar-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    m_Path = templ;
}

ScratchDir::~ScratchDir() {
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

HelperProcess SpawnPrefsHelper(const std::string& mode, const std::filesystem::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // The 19 characters compared also match the `_DIR` variable, so neither inherited setting
        // can shadow the ones added below.
        if (std::strncmp(*e, "VELMAR_PREFS_HELPER", 19) != 0) env.emplace_back(*e);
    }
    env.push_back("VELMAR_PREFS_HELPER=" + mode);
    env.push_back("VELMAR_PREFS_HELPER_DIR=" + dir.string());
    std::vector<char*> envp;
    // These pointers refer into `env`, which must stay unchanged until the spawn.
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    char arg0[] = "velmar_tests_prefs_helper";
    char* argv[] = {arg0, nullptr};

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    // The parent then drops its write end too; while it stayed open, `ReadAll` would never see end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Call once per helper, after reading its output. An interrupted wait is retried.
int WaitForHelper(const HelperProcess& helper) {
    int status = 0;
    while (waitpid(helper.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (helper.stdoutFd >= 0) ::close(helper.stdoutFd);
    return status;
}

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return out;
}

}  // namespace velmar::test
