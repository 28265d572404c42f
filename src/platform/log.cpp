/*
 * Passes messages through one writer that first stores the line in a capture and then decides
 * whether to echo it. One process-wide state holds the capture, the once-only keys, the echo
 * settings and the open run of identical lines. The count of a run is printed when a different
 * line is echoed, on Flush, or when the echo target changes.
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
    LogLevel echoLevel = LogLevel::Info;
    std::function<void(const std::string&)> sink;
    // The line echoed last, and how many identical lines came after it without being echoed.
    bool haveLast = false;
    LogLine last;
    int repeats = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

void Emit(LogState& s, LogLevel level, std::string_view text, int repeats) {
    std::string line(Log::LevelName(level));
    line += ": ";
    line += text;
    if (repeats > 0)
        line += " (repeated " + std::to_string(repeats) + (repeats == 1 ? " more time)" : " more times)");
    if (s.sink) {
        s.sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void EndRepeats(LogState& s) {
    if (s.repeats > 0) Emit(s, s.last.level, s.last.text, s.repeats);
    s.repeats = 0;
}

// The capture is for tests and tools reading a run's lines; a game running for hours logs on every scene
// load, so the oldest half is dropped once it holds this many.
constexpr size_t kMaxCapturedLines = 20000;

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // At 20000 lines the first 10000 go, so indices and references taken from Lines() earlier no
    // longer fit.
    if (s.lines.size() >= kMaxCapturedLines)
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCapturedLines / 2);
    s.lines.push_back({level, std::string(text)});
    if (!s.echo || level < s.echoLevel) return;
    // The comparison is with the last echoed line, so a line held back by the echo level does not
    // end a run.
    if (s.haveLast && s.last.level == level && s.last.text == text) {
        ++s.repeats;
        return;
    }
    // The count must come out before the new line. Three equal warnings and then an error print
    // the warning, the warning "(repeated 2 more times)" and the error.
    EndRepeats(s);
    Emit(s, level, text, 0);
    s.haveLast = true;
    s.last = {level, std::string(text)};
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::ErrorOnce(std::string_view key, std::string_view text) {
    // The insertion succeeds only for a new key; Clear empties the set, after which a key can log
    // again.
    if (State().onceKeys.emplace(key).second) Write(LogLevel::Error, text);
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

void Log::Clear() {
    LogState& s = State();
    s.lines.clear();
    s.onceKeys.clear();
    // An open run is dropped here without printing its count.
    s.haveLast = false;
    s.repeats = 0;
}

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

int Log::Count(std::string_view text) {
    int n = 0;
    for (const LogLine& line : State().lines) {
        if (line.text.find(text) != std::string::npos) ++n;
    }
    return n;
}

void Log::SetEchoToStderr(bool echo) {
    // Flushing first sends the open count to the old target.
    Flush();
    State().echo = echo;
}

void Log::SetEchoLevel(LogLevel level) { State().echoLevel = level; }

LogLevel Log::GetEchoLevel() { return State().echoLevel; }

void Log::SetEchoSink(std::function<void(const std::string&)> sink) {
    Flush();
    State().sink = std::move(sink);
}

void Log::Flush() {
    LogState& s = State();
    EndRepeats(s);
    s.haveLast = false;
}

std::optional<LogLevel> Log::ParseLevel(std::string_view name) {
    if (name == "info") return LogLevel::Info;
    if (name == "warning") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace velmar
