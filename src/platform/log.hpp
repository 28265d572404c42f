#pragma once
// Information and error lines, to stderr and to a capture that tests read.
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    // Logs an error only the first time this key is seen in the run (for faults that repeat per step).
    static void ErrorOnce(std::string_view key, std::string_view text);

    // The capture keeps every line since the last Clear(); tests read it.
    static const std::vector<LogLine>& Lines();
    static void Clear();
    static bool Contains(std::string_view text);
    static int Count(std::string_view text);
    // Off by default in tests to keep their output short; the app turns it on.
    static void SetEchoToStderr(bool echo);
};

}  // namespace velmar
