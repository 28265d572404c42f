/*
 * Keeps each logged line in one process-wide state and, while echo is on, also prints it to
 * stderr. Info, Error and ErrorOnce all end in Write, and the query methods read the same capture.
 */
#include "platform/log.hpp"

#include <cstdio>
#include <set>

namespace velmar {
namespace {

struct LogState {
    std::vector<LogLine> lines;
    std::set<std::string, std::less<>> onceKeys;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    s.lines.push_back({level, std::string(text)});
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", static_cast<int>(text.size()),
                     text.data());
    }
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

// emplace reports an insertion only for a new key. Clear() also forgets the keys, so an error can
// then be logged again.
void Log::ErrorOnce(std::string_view key, std::string_view text) {
    if (State().onceKeys.emplace(key).second) Write(LogLevel::Error, text);
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

void Log::Clear() {
    State().lines.clear();
    State().onceKeys.clear();
}

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

int Log::Count(std::string_view text) {
    int n = 0;
    for (const LogLine& line : State().lines) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        if (line.text.find(text) != std::string::npos) ++n;
    }
    return n;
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }

}  // namespace velmar
