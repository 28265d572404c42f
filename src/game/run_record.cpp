/*
 * Turns splits and ghost frames into text with one record per line, and back again. The parsers
 * are strict: blank lines are skipped, but a single malformed line rejects the whole text, so a
 * caller gets a complete list or nothing. It also derives stretch times from splits and hashes a
 * level file to detect changed content.
 */
#include "game/run_record.hpp"

#include <charconv>
#include <cstdio>

#include "platform/file_io.hpp"

namespace velmar {
namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same float,
// whatever the locale. The buffer is larger than any float needs in that form.
void AppendFloat(std::string& out, float v) {
    char buf[32];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The whitespace-separated fields of a line, without allocating for each.
class Fields {
public:
    // Only views are held, so the line's text must outlive this object and the fields it returns.
    explicit Fields(std::string_view line) : m_Rest(line) {}
    // Returns an empty field once the line is used up; Parse refuses that, so a line with too few
    // fields fails.
    std::string_view Next() {
        while (!m_Rest.empty() && m_Rest.front() == ' ') m_Rest.remove_prefix(1);
        const size_t end = m_Rest.find(' ');
        const std::string_view field = m_Rest.substr(0, end);
        m_Rest.remove_prefix(end == std::string_view::npos ? m_Rest.size() : end);
        return field;
    }
    // Takes what is left whole, inner spaces included: after Next has taken "1.5" from "1.5 Gate
    // A", this gives "Gate A".
    std::string_view Rest() {
        while (!m_Rest.empty() && m_Rest.front() == ' ') m_Rest.remove_prefix(1);
        return m_Rest;
    }

private:
    std::string_view m_Rest;
};

// The number must fill the whole field: "12x" fails because parsing stops at the x, and an
// out-of-range value fails through ec.
template <class T>
bool Parse(std::string_view s, T& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Calls `line` for each non-empty line; stops (false) at the first it refuses.
template <class F>
bool EachLine(std::string_view text, F line) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view l = text.substr(0, end);
        // A last line without a newline uses up all the text, so the loop ends either way.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!l.empty() && !line(l)) return false;
    }
    return true;
}

}  // namespace

const RunSplit* StoredRun::FindSplit(std::string_view point) const {
    for (const RunSplit& s : splits)
        if (s.point == point) return &s;
    return nullptr;
}

std::string FormatSplits(const std::vector<RunSplit>& splits) {
    std::string out;
    for (const RunSplit& s : splits) {
        // The time goes first because a point's name may contain spaces and is read back as the
        // rest of the line.
        AppendFloat(out, s.time);
        out += ' ';
        out += s.point;
        out += '\n';
    }
    return out;
}

std::optional<std::vector<RunSplit>> ParseSplits(std::string_view text) {
    std::vector<RunSplit> splits;
    const bool ok = EachLine(text, [&](std::string_view line) {
        Fields f(line);
        RunSplit s;
        if (!Parse(f.Next(), s.time)) return false;
        s.point = f.Rest();
        if (s.point.empty()) return false;
        splits.push_back(std::move(s));
        return true;
    });
    if (!ok) return std::nullopt;
    return splits;
}

std::string FormatGhost(const std::vector<GhostFrame>& frames) {
    std::string out;
    // An estimate of the line length that saves regrowth; longer lines still fit because the
    // string can grow.
    out.reserve(frames.size() * 64);
    for (const GhostFrame& g : frames) {
        // The order here must match the one in ParseGhost, since the fields carry no names.
        for (float v : {g.position.x, g.position.y, g.position.z, g.rotation.x, g.rotation.y, g.rotation.z,
                        g.rotation.w, g.facing}) {
            AppendFloat(out, v);
            out += ' ';
        }
        out += std::to_string(g.frame);
        out += '\n';
    }
    return out;
}

std::optional<std::vector<GhostFrame>> ParseGhost(std::string_view text) {
    std::vector<GhostFrame> frames;
    const bool ok = EachLine(text, [&](std::string_view line) {
        Fields f(line);
        GhostFrame g;
        for (float* v : {&g.position.x, &g.position.y, &g.position.z, &g.rotation.x, &g.rotation.y,
                         &g.rotation.z, &g.rotation.w, &g.facing}) {
            if (!Parse(f.Next(), *v)) return false;
        }
        // Anything after the sprite frame number makes the line invalid.
        if (!Parse(f.Next(), g.frame) || !f.Rest().empty()) return false;
        frames.push_back(g);
        return true;
    });
    if (!ok) return std::nullopt;
    return frames;
}

std::vector<RunSplit> SegmentsOf(const std::vector<RunSplit>& splits) {
    std::vector<RunSplit> segments;
    float previous = 0.0f;
    for (const RunSplit& s : splits) {
        // Splits at 10, 25 and 40 give stretches of 10, 15 and 15. The splits must be in the order
        // reached, or a stretch would come out negative.
        segments.push_back({s.point, s.time - previous});
        previous = s.time;
    }
    return segments;
}

std::string ContentHashOfFile(const std::string& path) {
    std::string text, error;
    if (path.empty() || !ReadRegularFile(path, text, error)) return {};
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text) {
        // The cast keeps bytes above 127 from being sign-extended, which would change the upper
        // bits of the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    char buf[20];
    // Zero padding always gives 16 digits, which fit the buffer with their terminator. Even an
    // empty file gets a hash, so an empty result means only that reading failed.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace velmar
