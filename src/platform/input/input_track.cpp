/*
 * Turns the text form of an input track into an InputTrack and back, and looks up the values of
 * one step. Parsing goes line by line: the version line, then the header, then the step lines,
 * whose axis values and buttons are checked against the names the header listed. The first error
 * ends the parse with a message that names the file and line. Parsed runs are ascending and never
 * overlap, which the step lookup needs for its binary search. Formatting writes the same layout,
 * so a saved track can be read again.
 */
#include "platform/input/input_track.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/clock.hpp"
#include "platform/file_io.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// Runs of spaces and tabs count as one separator, so no token is ever empty and callers may read
// its first character unchecked. The tokens are views into the caller's text and hold only as long
// as it does.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Succeeds only if the number uses up the whole token: "12x" is refused although from_chars would
// stop after 12 without an error. from_chars also takes no leading '+', and no '-' for unsigned
// types.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// A leading '+' or '-' marks a press or release on a step line, so a name starting with one could
// not be told from an edge.
bool ValidName(std::string_view n) { return !n.empty() && n[0] != '+' && n[0] != '-' && n[0] != '#'; }

std::string ShortNumber(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, p);
}

void AppendFloat(std::string& out, float v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, p);
}

// Keeps a view of the text and a reference to the file name, so both must outlive the parser. The
// resulting track owns copies of its strings.
class TrackParser {
public:
    TrackParser(std::string_view text, const std::string& file) : m_Text(text), m_File(file) {}

    std::optional<InputTrack> Parse(std::string& error) {
        InputTrack track;
        bool haveVersion = false;
        // Header keys met so far. It catches repeated keys and, once the header ends, required
        // keys that never came.
        std::set<std::string_view> seen;
        size_t pos = 0;
        int lineNo = 0;
        bool inData = false;
        // With <= an empty text still makes one pass, and so does the empty piece after a final
        // newline; both are skipped as blank. Without a further newline eol is the text's size, so
        // pos ends one past it and the loop stops.
        while (pos <= m_Text.size()) {
            size_t eol = m_Text.find('\n', pos);
            if (eol == std::string_view::npos) eol = m_Text.size();
            std::string_view line = m_Text.substr(pos, eol - pos);
            pos = eol + 1;
            ++lineNo;
            // Split doesn't treat '\r' as a separator, so in a file with CRLF line ends it would
            // stick to the last token.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const std::vector<std::string_view> t = Split(line);
            if (t.empty() || t[0][0] == '#') continue;
            // Set only for lines with content, so a header key found missing at the end of the
            // text is reported at the last such line.
            m_Line = lineNo;
            if (!haveVersion) {
                int version = 0;
                if (t.size() != 2 || t[0] != "velmar-track" || !ParseNumber(t[1], version)) {
                    return Fail(error, "not an input track (the first line must be \"velmar-track 1\")");
                }
                if (version != kTrackVersion) {
                    return Fail(error, "track version " + std::string(t[1]) +
                                           " is not supported (this build reads 1)");
                }
                haveVersion = true;
                continue;
            }
            // A leading '-' counts as a step line too, so a negative start gets the message about
            // step numbers rather than one about an unknown header line.
            if (std::isdigit(static_cast<unsigned char>(t[0][0])) || t[0][0] == '-') {
                if (!inData) {
                    // Checked before the first step line is read, because its layout depends on
                    // the axis and button names. first_step is left out since it has a default of
                    // 1.
                    for (const char* key : {"scene", "seed", "fixed_step", "axes", "buttons"}) {
                        if (!seen.count(key))
                            return Fail(error, std::string("header has no \"") + key + "\" line");
                    }
                    inData = true;
                }
                if (!ParseData(t, track, error)) return std::nullopt;
                continue;
            }
            // Runs already stored are sized and ordered by the header's names, so the header
            // cannot change once step lines have begun.
            if (inData)
                return Fail(error, "header line \"" + std::string(t[0]) + "\" after the first step line");
            if (!seen.insert(t[0]).second) return Fail(error, "\"" + std::string(t[0]) + "\" given twice");
            if (!ParseHeader(line, t, track, error)) return std::nullopt;
        }
        if (!haveVersion) {
            m_Line = 1;
            return Fail(error, "empty file (the first line must be \"velmar-track 1\")");
        }
        // A track without step lines is valid, but its header must still be complete; the check at
        // the first step line never ran for it.
        if (!inData) {
            for (const char* key : {"scene", "seed", "fixed_step", "axes", "buttons"}) {
                if (!seen.count(key)) return Fail(error, std::string("header has no \"") + key + "\" line");
            }
        }
        return track;
    }

private:
    // Returns nullopt so that Parse can report and leave in one statement; FailB does the same for
    // the helpers that return bool.
    std::nullopt_t Fail(std::string& error, const std::string& what) const {
        error = m_File + ":" + std::to_string(m_Line) + ": " + what;
        return std::nullopt;
    }
    bool FailB(std::string& error, const std::string& what) const {
        Fail(error, what);
        return false;
    }

    // An empty list is accepted: "axes" alone gives a track without axes. Duplicates are refused
    // within one list only, so an axis and a button may share a name.
    bool ParseNames(const std::vector<std::string_view>& t, std::vector<std::string>& out,
                    std::string& error) const {
        std::set<std::string_view> unique;
        for (size_t i = 1; i < t.size(); ++i) {
            if (!ValidName(t[i]))
                return FailB(error,
                             "bad name \"" + std::string(t[i]) + "\" (names cannot start with +, - or #)");
            if (!unique.insert(t[i]).second)
                return FailB(error, "\"" + std::string(t[i]) + "\" listed twice");
            out.emplace_back(t[i]);
        }
        return true;
    }

    bool ParseHeader(std::string_view line, const std::vector<std::string_view>& t, InputTrack& track,
                     std::string& error) const {
        const std::string_view key = t[0];
        if (key == "scene") {
            // The rest of the line: a scene name or a file path that may hold spaces.
            std::string_view rest = line.substr(line.find(key) + key.size());
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
            if (rest.empty()) return FailB(error, "scene has no value");
            track.scene = rest;
        } else if (key == "seed") {
            if (t.size() != 2 || !ParseNumber(t[1], track.seed)) {
                return FailB(error, "seed must be one whole number from 0 to 18446744073709551615");
            }
        } else if (key == "fixed_step") {
            // The range tests are negated because from_chars accepts "nan": every comparison with
            // NaN is false, so plain < and > tests would let it through.
            if (t.size() != 2 || !ParseNumber(t[1], track.fixedStep) || !(track.fixedStep >= kMinFixedStep) ||
                !(track.fixedStep <= kMaxFixedStep)) {
                return FailB(error, "fixed_step must be one number of seconds from " +
                                        ShortNumber(kMinFixedStep) + " to " + ShortNumber(kMaxFixedStep));
            }
        } else if (key == "first_step") {
            if (t.size() != 2 || !ParseNumber(t[1], track.firstStep) || track.firstStep < 1) {
                return FailB(error, "first_step must be one step number (1 or more)");
            }
        } else if (key == "axes") {
            return ParseNames(t, track.axisNames, error);
        } else if (key == "buttons") {
            return ParseNames(t, track.buttonNames, error);
        } else {
            return FailB(error, "unknown header line \"" + std::string(key) + "\"");
        }
        return true;
    }

    // The tokens are start, count, one value per axis, then buttons. With two axes, "51 1 1 0
    // +Jump" has its axis values at t[2] and t[3] and its buttons from t[4] on.
    bool ParseData(const std::vector<std::string_view>& t, InputTrack& track, std::string& error) const {
        const size_t axisCount = track.axisNames.size();
        TrackRun run;
        if (t.size() < 2 + axisCount) {
            return FailB(error, "a step line needs start_step, count and " + std::to_string(axisCount) +
                                    " axis values");
        }
        if (!ParseNumber(t[0], run.start) || run.start < 1)
            return FailB(error, "start_step \"" + std::string(t[0]) + "\" is not a step number (1 or more)");
        if (!ParseNumber(t[1], run.count) || run.count < 1)
            return FailB(error, "count \"" + std::string(t[1]) + "\" is not a positive whole number");
        // Subtracting first keeps the test itself from overflowing, and makes every later start +
        // count safe to compute for parsed runs.
        if (run.start > INT64_MAX - run.count)
            return FailB(error, "the steps run past the largest step number");
        if (track.runs.empty() && run.start < track.firstStep) {
            return FailB(error, "step " + std::to_string(run.start) +
                                    " comes before the track's first step " +
                                    std::to_string(track.firstStep));
        }
        // Gaps are allowed, overlaps are not. After "52 20" the previous end is 72: a line
        // starting at 75 is accepted and leaves 72 to 74 neutral, while one starting at 71 fails.
        const int64_t previousEnd =
            track.runs.empty() ? track.firstStep : track.runs.back().start + track.runs.back().count;
        if (run.start < previousEnd) {
            return FailB(error, "step " + std::to_string(run.start) +
                                    " comes before the end of the previous line (step " +
                                    std::to_string(previousEnd) + ")");
        }
        run.values.axes.resize(axisCount);
        for (size_t i = 0; i < axisCount; ++i) {
            float v = 0.0f;
            const std::string_view s = t[2 + i];
            if (!ParseNumber(s, v) || !std::isfinite(v) || v < -1.0f || v > 1.0f) {
                return FailB(error, "value \"" + std::string(s) + "\" of axis " + track.axisNames[i] +
                                        " is not a number in [-1, 1]");
            }
            run.values.axes[i] = v;
        }
        run.values.buttons.assign(track.buttonNames.size(), StepButtonState{});
        // "+Jump" and "-Jump" name the same button, so duplicates are tracked by index after the
        // prefix is removed.
        std::vector<bool> given(track.buttonNames.size(), false);
        for (size_t i = 2 + axisCount; i < t.size(); ++i) {
            std::string_view token = t[i];
            StepButtonState state{true, false, false};
            if (token[0] == '+') {
                state.pressed = true;
                token.remove_prefix(1);
            } else if (token[0] == '-') {
                state = {false, false, true};
                token.remove_prefix(1);
            }
            auto it = std::find(track.buttonNames.begin(), track.buttonNames.end(), token);
            if (it == track.buttonNames.end()) {
                // A number where a button should be most likely means an extra axis value, so the
                // message says so. Names may start with a digit, hence the lookup comes first.
                if (std::isdigit(static_cast<unsigned char>(t[i][0])) || t[i][0] == '.') {
                    return FailB(error, "too many axis values (the header lists " +
                                            std::to_string(axisCount) + " axes)");
                }
                return FailB(error, "button \"" + std::string(token) + "\" is not in the header's buttons");
            }
            const size_t b = static_cast<size_t>(it - track.buttonNames.begin());
            if (given[b]) return FailB(error, "button \"" + std::string(token) + "\" given twice");
            given[b] = true;
            run.values.buttons[b] = state;
        }
        track.runs.push_back(std::move(run));
        return true;
    }

    std::string_view m_Text;
    const std::string& m_File;
    int m_Line = 0;
};

}  // namespace

bool TrackStep::operator==(const TrackStep& o) const {
    if (buttons != o.buttons || axes.size() != o.axes.size()) return false;
    // Bit equality: -0 and 0 differ, so a replay hands back exactly what was recorded.
    for (size_t i = 0; i < axes.size(); ++i) {
        // 0 == -0 is true, so the sign is compared separately.
        if (std::signbit(axes[i]) != std::signbit(o.axes[i]) || !(axes[i] == o.axes[i])) return false;
    }
    return true;
}

int64_t InputTrack::EndStep() const {
    // For a last run of "72 1" this is 73.
    return runs.empty() ? firstStep : runs.back().start + runs.back().count;
}

TrackStep InputTrack::Neutral() const {
    return {std::vector<float>(axisNames.size(), 0.0f), std::vector<StepButtonState>(buttonNames.size())};
}

TrackStep InputTrack::StepValues(int64_t step) const {
    // Finds the first run that starts after the step; the one before it is the only run that can
    // cover it. With runs at 51, 52 (20 steps) and 72, step 60 finds 72, steps back to 52 and
    // passes 60 < 72. Step 73 lands on the last run, fails 73 < 73 and reads as neutral.
    auto it = std::upper_bound(runs.begin(), runs.end(), step,
                               [](int64_t s, const TrackRun& r) { return s < r.start; });
    if (it == runs.begin()) return Neutral();
    --it;
    return step < it->start + it->count ? it->values : Neutral();
}

std::optional<InputTrack> ParseTrack(std::string_view text, const std::string& fileName, std::string* error) {
    std::string message;
    std::optional<InputTrack> track = TrackParser(text, fileName).Parse(message);
    if (!track) {
        Log::Error(message);
        // Written on failure only; after a successful parse the caller's string is unchanged.
        if (error) *error = message;
    }
    return track;
}

std::optional<InputTrack> ReadTrack(const std::filesystem::path& file, std::string* error) {
    std::string text, message;
    if (!ReadRegularFile(file, text, message)) {
        Log::Error(message);
        if (error) *error = message;
        return std::nullopt;
    }
    return ParseTrack(text, file.string(), error);
}

std::string FormatTrack(const InputTrack& track) {
    std::string out = "velmar-track " + std::to_string(kTrackVersion) + "\n";
    out += "scene " + track.scene + "\n";
    out += "seed " + std::to_string(track.seed) + "\n";
    char step[40];
    auto [p, ec] = std::to_chars(step, step + sizeof step, track.fixedStep);
    out += "fixed_step " + std::string(step, p) + "\n";
    // Left out when it is 1, the value the parser assumes without the line.
    if (track.firstStep != 1) out += "first_step " + std::to_string(track.firstStep) + "\n";
    out += "axes";
    for (const std::string& n : track.axisNames) out += " " + n;
    out += "\nbuttons";
    for (const std::string& n : track.buttonNames) out += " " + n;
    out += "\n";
    for (const TrackRun& run : track.runs) {
        out += std::to_string(run.start) + " " + std::to_string(run.count);
        for (float v : run.values.axes) {
            out += ' ';
            AppendFloat(out, v);
        }
        for (size_t b = 0; b < run.values.buttons.size(); ++b) {
            const StepButtonState& s = run.values.buttons[b];
            // Buttons at rest are not written, since the parser gives every unlisted button the
            // neutral state. A released one is not held but must still appear, as its edge would
            // be lost.
            if (!s.held && !s.released) continue;
            out += ' ';
            if (s.pressed) out += '+';
            if (s.released) out += '-';
            out += track.buttonNames[b];
        }
        out += '\n';
    }
    return out;
}

bool WriteTrack(const InputTrack& track, const std::filesystem::path& file) {
    std::string error;
    if (!WriteFileReplacing(file, FormatTrack(track), error)) {
        Log::Error("Cannot write the input track " + error);
        return false;
    }
    return true;
}

}  // namespace velmar
