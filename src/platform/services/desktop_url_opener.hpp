#pragma once
// The desktop URL opener: an allowed address goes to `xdg-open` as its one argument, started directly (no
// shell ever reads the address). The game does not wait for it: the program's end is collected on a later
// frame, and a failure is logged then.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/url_opener.hpp"

namespace velmar {

// Starts programs. A launcher that fails later (the program ends with an error) says so with one log line.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // argv[0] is the program, found on PATH. False with `error` when it could not be started.
    virtual bool Launch(const std::vector<std::string>& argv, std::string& error) = 0;
    // Once a frame: collects programs that ended.
    virtual void Poll() {}
};

// posix_spawnp, with the game's environment; children are reaped without waiting for them.
class SpawnProcessLauncher final : public ProcessLauncher {
public:
    ~SpawnProcessLauncher() override;
    bool Launch(const std::vector<std::string>& argv, std::string& error) override;
    void Poll() override;
    size_t GetRunning() const { return m_Running.size(); }

private:
    struct Child {
        int pid = 0;
        std::string what;  // for the log line
    };
    std::vector<Child> m_Running;
};

struct DesktopUrlOpenerSettings {
    // Hosts that may be opened, compared whole and without regard to case ("www.example.com" does not
    // allow "example.com").
    std::vector<std::string> allowedHosts;
    std::string program = "xdg-open";
};

class DesktopUrlOpener final : public UrlOpener {
public:
    // A null launcher is a SpawnProcessLauncher.
    explicit DesktopUrlOpener(DesktopUrlOpenerSettings settings, std::unique_ptr<ProcessLauncher> launcher = nullptr);

    bool Open(std::string_view address) override;
    void OnFrameBegin(Engine& engine) override;

    bool IsAllowedHost(std::string_view host) const;
    const DesktopUrlOpenerSettings& Settings() const { return m_Settings; }

private:
    DesktopUrlOpenerSettings m_Settings;
    std::unique_ptr<ProcessLauncher> m_Launcher;
};

}  // namespace velmar
