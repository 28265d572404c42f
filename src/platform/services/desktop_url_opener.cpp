/*
 * Hands a web address to an external program once its host is found on an allow list, and learns
 * later how that program ended. Open parses the address, checks the host and calls Launch, which
 * spawns the process and records it in m_Running without waiting. OnFrameBegin drives Poll, which
 * reaps ended children and logs their failures. If Poll were not called regularly, ended programs
 * would stay as zombies and their failures would go unlogged.
 */
#include "platform/services/desktop_url_opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/log.hpp"
#include "platform/services/notification_service.hpp"

extern char** environ;

namespace velmar {

SpawnProcessLauncher::~SpawnProcessLauncher() {
    // Programs still running are left to finish on their own (a browser started by the opener, say).
    Poll();
}

bool SpawnProcessLauncher::Launch(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty() || argv[0].empty()) {
        error = "no program given";
        return false;
    }
    // posix_spawnp wants an array of char* closed by a null pointer. The entries point into argv's
    // own strings, so argv must stay unchanged until the spawn returns.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program reads nothing of the game's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The error number comes back as the return value, not through errno, so rc is what strerror
    // gets below.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    std::string what = argv[0];
    for (size_t i = 1; i < argv.size(); ++i) what += " " + EscapeControlCharacters(argv[i]);
    m_Running.push_back({pid, std::move(what)});
    return true;
}

void SpawnProcessLauncher::Poll() {
    // i moves on only past a child that still runs: erasing shifts the next child into slot i,
    // which must then be looked at too.
    for (size_t i = 0; i < m_Running.size();) {
        int status = 0;
        const pid_t done = ::waitpid(m_Running[i].pid, &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        if (done == m_Running[i].pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                Log::Warning(m_Running[i].what + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
            } else if (WIFSIGNALED(status)) {
                Log::Warning(m_Running[i].what + " failed (ended by signal " + std::to_string(WTERMSIG(status)) + ")");
            }
        }
        // Reaped, or no longer ours to wait for (ECHILD).
        m_Running.erase(m_Running.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

DesktopUrlOpener::DesktopUrlOpener(DesktopUrlOpenerSettings settings, std::unique_ptr<ProcessLauncher> launcher)
    : m_Settings(std::move(settings)), m_Launcher(std::move(launcher)) {
    if (!m_Launcher) m_Launcher = std::make_unique<SpawnProcessLauncher>();
    // Lowered once here, so IsAllowedHost need only lower its argument. The cast to unsigned char
    // is needed because tolower is undefined for negative values other than EOF.
    for (std::string& host : m_Settings.allowedHosts) {
        for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
}

bool DesktopUrlOpener::IsAllowedHost(std::string_view host) const {
    std::string lower(host);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& allowed : m_Settings.allowedHosts) {
        if (allowed == lower) return true;
    }
    return false;
}

// True means only that the program was started; an error it ends with later reaches the log
// through Poll, not the caller.
bool DesktopUrlOpener::Open(std::string_view address) {
    const std::string shown = "\"" + EscapeControlCharacters(address) + "\"";
    std::string why;
    const std::optional<WebAddress> parsed = ParseWebAddress(address, why);
    if (!parsed) {
        Log::Warning("Not opening " + shown + ": " + why);
        return false;
    }
    if (!IsAllowedHost(parsed->host)) {
        Log::Warning("Not opening " + shown + ": the host " + parsed->host + " is not one the game opens");
        return false;
    }
    std::string error;
    if (!m_Launcher->Launch({m_Settings.program, std::string(address)}, error)) {
        Log::Warning("Could not open " + shown + ": " + error);
        return false;
    }
    return true;
}

void DesktopUrlOpener::OnFrameBegin(Engine& /*engine*/) { m_Launcher->Poll(); }

}  // namespace velmar
