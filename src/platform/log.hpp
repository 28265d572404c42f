#pragma once
// Information, warning and error lines, to stderr and to a capture that tests read.
//
// Each echoed line carries its level ("info: ", "warning: ", "error: ") before the text; lines below the
// echo level stay in the capture only. A line identical to the one echoed just before it is not echoed again:
// when a different line comes (or Flush is called), the repeated line is echoed once more with its count.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Logs an error only the first time this key is seen in the run (for faults that repeat per step).
    static void ErrorOnce(std::string_view key, std::string_view text);

    // The capture keeps every line since the last Clear(), whatever the echo level; tests read it.
    static const std::vector<LogLine>& Lines();
    static void Clear();
    static bool Contains(std::string_view text);
    static int Count(std::string_view text);
    // Off by default in tests to keep their output short; the app turns it on.
    static void SetEchoToStderr(bool echo);
    // Echo only lines of this level and above (default: Info).
    static void SetEchoLevel(LogLevel level);
    static LogLevel GetEchoLevel();
    // Where echoed lines go, one call per line without its newline (default: stderr). Empty: stderr.
    static void SetEchoSink(std::function<void(const std::string&)> sink);
    // Echoes the count of a run of repeated lines that is still open (the app calls it before it exits).
    static void Flush();

    // "info", "warning" or "error"; nothing for any other name.
    static std::optional<LogLevel> ParseLevel(std::string_view name);
    static std::string_view LevelName(LogLevel level);
};

}  // namespace velmar
