#include "levelc/level_source.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "levelc/gap_report.hpp"
#include "levelc/level_props.hpp"
#include "levelc/level_reach.hpp"
#include "levelc/reach_table.hpp"

namespace velmar::levels {
namespace {

using ojson = nlohmann::ordered_json;

// Splits a line at white space. A quoted part becomes one word without its quotes, so level 2
// "Test" world 1 gives five words. A # at the start of a word begins a comment, while one inside a
// word is kept.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            // A quote that is never closed takes the rest of the line.
            out.push_back(line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// The whole word must be a number, so "12x" is refused. The output is written even on failure, so
// callers must check the result first.
bool ToFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    // strtof also accepts "inf" and "nan", and gives infinity on overflow; none of these may reach
    // a time or an angle.
    return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

bool ToInt(const std::string& s, int& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return end && *end == '\0' && !s.empty();
}

// The byte offset of the first byte that does not belong to well-formed UTF-8, or npos. Names and titles end
// up in the JSON scene, which holds only UTF-8.
size_t FirstBadUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            min = 0x10000;
        } else {
            return i;
        }
        unsigned cp = c & (0x3Fu >> n);
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return i;
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += n + 1;
    }
    return std::string::npos;
}

// Half the height of the hovering hero (hover_hero.json: capsule length 2, radius 0.5).
constexpr float kHoverHalfHeight = 1.5f;

bool IsSolid(char c) { return c == '#'; }
bool IsRamp(char c) { return c == '/' || c == '\\'; }
bool IsGround(char c) { return IsSolid(c) || IsRamp(c) || c == '-' || c == '=' || IsPropGround(c); }

// Joins a block of rows on to the right of `rows`, bottom rows aligned: the shorter side gets rows of air on
// top, and every row of each side is filled out to that side's width. Returns the block's first column.
int AppendBlock(std::vector<std::string>& rows, const std::vector<std::string>& block) {
    size_t width = 0, blockWidth = 0;
    for (const std::string& r : rows) width = std::max(width, r.size());
    for (const std::string& r : block) blockWidth = std::max(blockWidth, r.size());
    const size_t height = std::max(rows.size(), block.size());
    std::vector<std::string> joined;
    for (size_t i = 0; i < height; ++i) {
        // Row i from the top of the joined grid.
        const size_t fromBottom = height - 1 - i;
        std::string left = fromBottom < rows.size() ? rows[rows.size() - 1 - fromBottom] : std::string();
        std::string right = fromBottom < block.size() ? block[block.size() - 1 - fromBottom] : std::string();
        left.resize(width, ' ');
        right.resize(blockWidth, ' ');
        joined.push_back(left + right);
    }
    rows = std::move(joined);
    return static_cast<int>(width);
}

}  // namespace

int MaxPlainGap(int world) {
    // The world's share of a running jump's flat reach, rounded down.
    return static_cast<int>(SizingShare(world) * ReachRows().front().flat);
}

std::optional<LevelSource> ParseLevel(const std::string& text, const std::string& file, std::string& error) {
    LevelSource level;
    level.file = file;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    enum class Section { Header, Leg, Objects } section = Section::Header;
    // Per leg, the blocks after each `more` line (front and back rows), joined on once all is read.
    std::vector<std::vector<std::vector<std::string>>> moreFront, moreBack;
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const size_t bad = FirstBadUtf8(line); bad != std::string::npos) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[bad]));
            return fail("byte " + std::string(byte) + " at column " + std::to_string(bad + 1) +
                        " is not UTF-8 text");
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line[first] == '|') {
            if (section != Section::Leg) return fail("a grid row outside a leg");
            const size_t last = line.find_last_of('|');
            if (last == first) return fail("a grid row must end with '|'");
            Leg& leg = level.legs.back();
            const bool back = leg.backSourceLine > 0;
            auto& blocks = (back ? moreBack : moreFront)[level.legs.size() - 1];
            std::vector<std::string>& rows =
                blocks.empty() ? (back ? leg.backRows : leg.rows) : blocks.back();
            rows.push_back(line.substr(first + 1, last - first - 1));
            continue;
        }
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (section == Section::Leg && w.size() == 1 && w[0] == "more") {
            Leg& leg = level.legs.back();
            const bool back = leg.backSourceLine > 0;
            if ((back ? leg.backRows : leg.rows).empty())
                return fail("\"more\" continues rows: leg \"" + leg.name + "\" has none yet");
            auto& blocks = (back ? moreBack : moreFront)[level.legs.size() - 1];
            if (!blocks.empty() && blocks.back().empty()) return fail("a \"more\" block without rows");
            blocks.emplace_back();
            continue;
        }
        if (section == Section::Leg && w.size() == 1 && w[0] == "back") {
            Leg& leg = level.legs.back();
            if (leg.backSourceLine > 0) return fail("leg \"" + leg.name + "\" has two back planes");
            if (leg.rows.empty())
                return fail("the back rows of leg \"" + leg.name + "\" come after its front rows");
            const auto& blocks = moreFront[level.legs.size() - 1];
            if (!blocks.empty() && blocks.back().empty()) return fail("a \"more\" block without rows");
            leg.backSourceLine = lineNo;
            continue;
        }
        if (section == Section::Objects) {
            ObjectEntry e;
            e.key = w[0];
            e.words.assign(w.begin() + 1, w.end());
            e.sourceLine = lineNo;
            level.objects.push_back(std::move(e));
            continue;
        }
        const std::string& k = w[0];
        if (k == "level") {
            if (w.size() < 5 || w[3] != "world" || !ToInt(w[1], level.number) || !ToInt(w[4], level.world)) {
                return fail("expected: level N \"Title\" world W");
            }
            level.title = w[2];
            if (level.number < 1 || level.number > 24) return fail("level number must be 1..24");
            if (level.world < 1 || level.world > 3) return fail("world must be 1..3");
        } else if (k == "course") {
            if (w.size() != 5 || w[3] != "world" || !ToInt(w[4], level.world)) {
                return fail("expected: course NAME \"Title\" world W");
            }
            level.course = w[1];
            level.title = w[2];
            for (const char c : level.course) {
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                    return fail("a course name is letters, digits and '_'");
            }
            if (level.world < 1 || level.world > 3) return fail("world must be 1..3");
        } else if (k == "stars") {
            if (w.size() != 3 || !ToFloat(w[1], level.time3Stars) || !ToFloat(w[2], level.time2Stars)) {
                return fail("expected: stars TIME3 TIME2");
            }
            if (!(level.time3Stars > 0 && level.time2Stars > level.time3Stars)) {
                return fail("the 3-star time must be positive and below the 2-star time");
            }
        } else if (k == "lock") {
            level.locks.assign(w.begin() + 1, w.end());
        } else if (k == "autorun") {
            if (w.size() != 1 &&
                (w.size() != 3 || !ToFloat(w[1], level.autoRunX) || !ToFloat(w[2], level.autoRunY)))
                return fail("expected: autorun [DX DY]");
            if (level.autoRunX == 0.0f && level.autoRunY == 0.0f)
                return fail("an auto-runner needs a direction");
            level.autoRun = true;
        } else if (k == "hover") {
            if (w.size() != 1) return fail("expected: hover");
            level.hover = true;
        } else if (k == "camera") {
            if (w.size() != 2 || !ToFloat(w[1], level.cameraDistance))
                return fail("expected: camera DISTANCE");
        } else if (k == "label") {
            if (w.size() != 2 || w[1] != "modules") return fail("expected: label modules");
            level.moduleLabel = true;
        } else if (k == "back") {
            float d = 0;
            if (w.size() != 3 || w[1] != "depth" || !ToFloat(w[2], d)) return fail("expected: back depth D");
            level.backDepth = d;
        } else if (k == "leg") {
            if (w.size() < 2) return fail("a leg needs a name");
            Leg leg;
            leg.name = w[1];
            leg.sourceLine = lineNo;
            for (const Leg& other : level.legs) {
                if (other.name == leg.name) return fail("leg \"" + leg.name + "\" is declared twice");
            }
            if (!level.legs.empty()) {
                // leg b from a at 62 turn +90 [time 0.6] [off]
                if (w.size() < 8 || w[2] != "from" || w[4] != "at" || w[6] != "turn" ||
                    !ToInt(w[5], leg.cornerColumn) || !ToFloat(w[7], leg.turnDegrees)) {
                    return fail("expected: leg NAME from PARENT at COLUMN turn DEGREES [time SECONDS] [off]");
                }
                leg.parent = w[3];
                bool found = false;
                for (const Leg& other : level.legs) found = found || other.name == leg.parent;
                if (!found)
                    return fail("leg \"" + leg.name + "\" starts from unknown leg \"" + leg.parent + "\"");
                for (size_t i = 8; i < w.size(); ++i) {
                    if (w[i] == "time" && i + 1 < w.size() && ToFloat(w[i + 1], leg.turnTime)) {
                        ++i;
                    } else if (w[i] == "off") {
                        leg.startsInactive = true;
                    } else {
                        return fail("unexpected \"" + w[i] + "\" in the leg line");
                    }
                }
            } else if (w.size() != 2) {
                return fail("the first leg has no corner: expected just \"leg NAME\"");
            }
            if (!level.legs.empty()) {
                const size_t i = level.legs.size() - 1;
                if ((!moreFront[i].empty() && moreFront[i].back().empty()) ||
                    (!moreBack[i].empty() && moreBack[i].back().empty()))
                    return fail("a \"more\" block without rows before this leg");
            }
            level.legs.push_back(std::move(leg));
            moreFront.emplace_back();
            moreBack.emplace_back();
            section = Section::Leg;
        } else if (k == "objects") {
            section = Section::Objects;
        } else {
            return fail("unknown line \"" + k + "\"");
        }
    }
    if (level.number == 0 && level.course.empty()) {
        lineNo = 1;
        return fail("missing the \"level\" line");
    }
    if (level.time3Stars <= 0) {
        lineNo = 1;
        return fail("missing the \"stars\" line");
    }
    if (level.legs.empty()) return fail("a level needs at least one leg");
    if (level.hover && (level.autoRun || !level.locks.empty())) {
        lineNo = 1;
        return fail("a hover level has no abilities to lock and does not run by itself");
    }
    for (size_t i = 0; i < level.legs.size(); ++i) {
        Leg& leg = level.legs[i];
        for (const auto* blocks : {&moreFront[i], &moreBack[i]}) {
            if (!blocks->empty() && blocks->back().empty()) {
                lineNo = leg.sourceLine;
                return fail("leg \"" + leg.name + "\" ends with a \"more\" block without rows");
            }
        }
        leg.blockColumns.push_back(0);
        for (const auto& block : moreFront[i]) leg.blockColumns.push_back(AppendBlock(leg.rows, block));
        for (const auto& block : moreBack[i]) AppendBlock(leg.backRows, block);
    }
    for (const Leg& leg : level.legs) {
        if (leg.rows.empty()) {
            lineNo = leg.sourceLine;
            return fail("leg \"" + leg.name + "\" has no grid rows");
        }
        if (leg.backSourceLine > 0) {
            lineNo = leg.backSourceLine;
            if (!level.backDepth) return fail("back rows need a \"back depth D\" line");
            // Slabs are kSlabDepth deep: a shallower second plane would stand in the first one.
            if (*level.backDepth < 4.0f) return fail("the back depth must be at least 4 (the slabs' depth)");
            if (leg.backRows.empty())
                return fail("leg \"" + leg.name + "\" has a back line but no back rows");
        }
        if (!leg.parent.empty()) {
            for (const Leg& p : level.legs) {
                if (p.name == leg.parent &&
                    (leg.cornerColumn < 0 || leg.cornerColumn > static_cast<int>(p.rows[0].size()))) {
                    lineNo = leg.sourceLine;
                    return fail("corner column " + std::to_string(leg.cornerColumn) + " is outside leg \"" +
                                p.name + "\"");
                }
            }
        }
    }
    return level;
}

// Covers all cells of one kind with few rectangles that do not overlap. Each row is cut into
// horizontal runs, and a run that has exactly the same ends as one in the row below extends it
// upwards. Two rows of ###### become one box of 6 by 2; a row of 4 above a row of 6 stays a box of
// its own.
std::vector<Box> MergeCells(const std::vector<std::string>& rows, char cell) {
    // Row index 0 is the bottom row (y = 0).
    const int h = static_cast<int>(rows.size());
    struct Run {
        int x0, x1, y0, y1;
    };
    // Rectangles that reach up to the row just handled and may still grow.
    std::vector<Run> open;
    std::vector<Box> out;
    for (int y = 0; y < h; ++y) {
        const std::string& row = rows[static_cast<size_t>(h - 1 - y)];
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < static_cast<int>(row.size());) {
            if (row[static_cast<size_t>(x)] != cell) {
                ++x;
                continue;
            }
            int e = x;
            while (e < static_cast<int>(row.size()) && row[static_cast<size_t>(e)] == cell) ++e;
            runs.push_back({x, e});
            x = e;
        }
        std::vector<Run> next;
        for (auto [x0, x1] : runs) {
            bool extended = false;
            for (Run& r : open) {
                if (r.x0 == x0 && r.x1 == x1 && r.y1 == y) {
                    r.y1 = y + 1;
                    next.push_back(r);
                    // Marks the run as continued, after its copy went into next. The loop below
                    // closes only the runs without this mark.
                    r.x0 = -1;
                    extended = true;
                    break;
                }
            }
            if (!extended) next.push_back({x0, x1, y, y + 1});
        }
        for (const Run& r : open) {
            if (r.x0 >= 0)
                out.push_back({static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                               static_cast<float>(r.y1)});
        }
        open = std::move(next);
    }
    // What is still open here reaches the top row of the grid.
    for (const Run& r : open) {
        out.push_back({static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                       static_cast<float>(r.y1)});
    }
    // Boxes are collected in the order they close, which depends on their height. Sorting from the
    // bottom up and then left to right fixes the numbers in their ids. No two boxes share a lower
    // left corner, so there are no ties.
    std::sort(out.begin(), out.end(),
              [](const Box& a, const Box& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    return out;
}

namespace {

// Size of the level's slabs in z. They are centred on z = 0 and so reach from -2 to 2.
constexpr float kSlabDepth = 4.0f;
// Distance from the bottom of the grid down to the middle of the fall volume.
constexpr float kFallDepthBelow = 8.0f;
// Earth drawn under the bottom row, so the level stands on the ground instead of floating in the sky; deeper
// than the camera ever looks down.
constexpr float kEarthDepth = 30.0f;

// Rounds each part to a multiple of 0.0001, so smaller differences in the sums do not change the
// scene text.
ojson Vec(float x, float y, float z) {
    auto r = [](float v) { return std::round(v * 10000.0f) / 10000.0f; };
    return ojson::array({r(x), r(y), r(z)});
}

struct Emitter {
    explicit Emitter(const LevelSource& l) : level(l) {}
    const LevelSource& level;
    ojson objects = ojson::array();
    std::map<std::string, int> counters;
    std::vector<std::string> warnings;
    float lowestY = 0.0f;
    float extent = 0.0f;

    // Numbers count from 1 for each leg and kind, as in "a.solid.1". A new needle in leg a thus
    // shifts the later needles of that leg, but no other ids.
    std::string NextId(const std::string& leg, const std::string& kind) {
        return leg + "." + kind + "." + std::to_string(++counters[leg + "." + kind]);
    }

    void Add(ojson o) { objects.push_back(std::move(o)); }

    // Starts an object with its common keys, written in the order they are set here. The position
    // is in the parent's frame; with an empty parent the key is left out and the object stands
    // outside the world's turning.
    ojson Object(const std::string& id, const std::string& name, const std::string& parent, float x, float y,
                 float z) {
        ojson o;
        o["id"] = id;
        o["name"] = name;
        if (!parent.empty()) o["parent"] = parent;
        o["position"] = Vec(x, y, z);
        return o;
    }

    // Turns edges into the centre and size a scene object needs: 8 to 19 in x gives a centre of
    // 13.5 and a width of 11. The kind names the id and selects the surface.
    void Solid(const std::string& legId, const std::string& leg, const Box& b, const std::string& name,
               const std::string& kind) {
        ojson o = Object(NextId(leg, kind), name, legId, (b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f, 0.0f);
        o["scale"] = Vec(b.x1 - b.x0, b.y1 - b.y0, kSlabDepth);
        o["colliders"] = ojson::array({{{"shape", "box"}}});
        o["components"] = ojson::array({Mesh(kind == "beam" ? "Platform" : "Ground")});
        Add(std::move(o));
    }

    // Visual only: no collider, so nothing about play changes.
    void Earth(const std::string& legId, const std::string& leg, const Box& b) {
        if (b.y0 > 0.0f) return;
        ojson o = Object(NextId(leg, "earth"), "Earth", legId, (b.x0 + b.x1) * 0.5f,
                         b.y0 - kEarthDepth * 0.5f, 0.0f);
        o["scale"] = Vec(b.x1 - b.x0, kEarthDepth, kSlabDepth);
        ojson mesh = Mesh("Ground");
        mesh["m_Lip"] = 0.0;
        mesh["m_Color"] = ojson::array({0.78, 0.74, 0.72, 1.0});
        o["components"] = ojson::array({mesh});
        Add(std::move(o));
    }

    static ojson Mesh(const char* surface) { return {{"type", "MeshRenderer"}, {"m_Surface", surface}}; }

    // Makes an object from Object() a trigger as deep as the slabs. It changes the object in
    // place, so it must come before Add.
    void Trigger(ojson& o, float w, float h) {
        o["scale"] = Vec(w, h, kSlabDepth);
        o["colliders"] = ojson::array({{{"shape", "box"}, {"isTrigger", true}}});
    }
};

// The props emit through the expansion's counters and object list.
class EmitterSink final : public PropSink {
public:
    explicit EmitterSink(Emitter& em) : m_Em(em) {}
    std::string NextId(const std::string& leg, const std::string& kind) override {
        return m_Em.NextId(leg, kind);
    }
    void Add(ojson object) override { m_Em.Add(std::move(object)); }

private:
    Emitter& m_Em;
};

// The characters the grid gives a meaning of their own (geometry, climbing, water, hazards, markers).
bool IsCellGlyph(char c) { return std::string_view("#/\\-=HN~^xofKTSCFG").find(c) != std::string_view::npos; }

// Every line of the objects list must be a kind the tool knows: a ride's or a prop's.
bool CheckObjectKinds(const LevelSource& level, std::string& error) {
    static const std::set<std::string> kRideKinds = {"rope",   "mover",  "path",    "balance",
                                                     "rotate", "launch", "teleport"};
    static const std::set<std::string> kTeachingKinds = {"shrine", "relock", "sign"};
    static const std::set<std::string> kSceneryKinds = {"trunk"};
    for (const ObjectEntry& e : level.objects) {
        const std::string kind = e.words.empty() ? "" : e.words[0];
        const std::string where = level.file + ":" + std::to_string(e.sourceLine) + ": ";
        if (!kRideKinds.count(kind) && !kTeachingKinds.count(kind) && !kSceneryKinds.count(kind) &&
            !IsPropObjectKind(kind)) {
            error = where + "unknown object \"" + kind + "\" for \"" + e.key + "\"";
            return false;
        }
        // A key that is also a cell of the grid would silently give that cell's own meaning, not the object.
        if (e.key.size() == 1 && IsCellGlyph(e.key[0])) {
            error = where + "\"" + e.key + "\" is a cell of its own and cannot name a " + kind;
            return false;
        }
    }
    return true;
}

// Walkable top per column: the highest row with ground, or -1.
std::vector<int> GroundTops(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    size_t width = 0;
    // Rows may differ in length. The longest sets the width, and the missing ends of shorter ones
    // count as empty.
    for (const auto& r : rows) width = std::max(width, r.size());
    std::vector<int> tops(width, -1);
    for (size_t x = 0; x < width; ++x) {
        for (int y = h - 1; y >= 0; --y) {
            const std::string& row = rows[static_cast<size_t>(h - 1 - y)];
            if (x < row.size() && IsGround(row[x])) {
                // The top face of the cell, not its row number: ground in rows 0 and 1 gives 2.
                // The highest cell hides any ground below it.
                tops[x] = y + 1;
                break;
            }
        }
    }
    return tops;
}

}  // namespace

std::vector<int> TopsUnderCeilings(const std::vector<std::string>& rows, std::vector<int>& ceilings) {
    std::vector<int> tops = GroundTops(rows);
    const int h = static_cast<int>(rows.size());
    ceilings.assign(tops.size(), -1);
    const auto ground = [&](size_t x, int y) {
        const std::string& row = rows[static_cast<size_t>(h - 1 - y)];
        return x < row.size() && IsGround(row[x]);
    };
    // Air this low under a roof is a low passage (crawled or walked through, judged as such), not a hall.
    constexpr int kLowestHall = 3;
    for (size_t x = 0; x < tops.size(); ++x) {
        if (h == 0 || !ground(x, h - 1)) continue;
        int y = h - 1;
        while (y >= 0 && ground(x, y)) --y;
        if (y < 0) continue;  // a wall from the top to the bottom
        const int ceiling = y + 1;
        int floor = -1;
        for (; y >= 0; --y)
            if (ground(x, y)) {
                floor = y + 1;
                break;
            }
        if (floor >= 0 && ceiling - floor < kLowestHall) continue;
        ceilings[x] = ceiling;
        tops[x] = floor;
    }
    return tops;
}


namespace {

// Whether the cell above each column of a box's top is solid (ground or a ramp): a top covered there shows no
// grass down its sides, so stacked rows read as one cliff, not a grass strip per row.
std::vector<bool> CoveredTop(const std::vector<std::string>& rows, const Box& b) {
    const int h = static_cast<int>(rows.size());
    const int above = static_cast<int>(b.y1);
    std::vector<bool> covered;
    for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
        bool solid = false;
        if (above < h) {
            const std::string& row = rows[static_cast<size_t>(h - 1 - above)];
            solid = x < static_cast<int>(row.size()) &&
                    (IsSolid(row[static_cast<size_t>(x)]) || IsRamp(row[static_cast<size_t>(x)]));
        }
        covered.push_back(solid);
    }
    return covered;
}

// A ground box's renderers: one where its top is all open or all covered, else one per run of columns, each
// drawing its part of the box, with grass down the sides only where the top is open to the sky.
ojson GroundRenderers(const std::vector<std::string>& rows, const Box& b) {
    const std::vector<bool> covered = CoveredTop(rows, b);
    const float width = b.x1 - b.x0;
    ojson out = ojson::array();
    size_t start = 0;
    for (size_t i = 1; i <= covered.size(); ++i) {
        if (i < covered.size() && covered[i] == covered[start]) continue;
        ojson mesh = Emitter::Mesh("Ground");
        if (covered[start]) mesh["m_Lip"] = 0.0;
        if (start > 0 || i < covered.size()) {
            const float x0 = static_cast<float>(start), x1 = static_cast<float>(i);
            mesh["m_Size"] = ojson::array({(x1 - x0) / width, 1.0, 1.0});
            mesh["m_Offset"] = ojson::array({((x0 + x1) * 0.5f - width * 0.5f) / width, 0.0, 0.0});
        }
        out.push_back(std::move(mesh));
        start = i;
    }
    return out;
}

// Hazards look like what they do: steel spikes, a spinning saw blade.
const ojson kSteel = {0.64, 0.66, 0.71, 1.0};
const ojson kDarkSteel = {0.32, 0.33, 0.36, 1.0};

// A Needle cell: its trigger, drawn as a bed of spikes a little taller than the trigger.
void EmitNeedle(Emitter& em, const std::string& legId, const std::string& leg, float x, float y) {
    ojson o = em.Object(em.NextId(leg, "needle"), "Needle", legId, x + 0.5f, y + 0.25f, 0);
    em.Trigger(o, 1.0f, 0.5f);
    o["components"] = ojson::array({{{"type", "DeathTrigger"}},
                                    {{"type", "MeshRenderer"},
                                     {"m_Shape", "Spikes"},
                                     {"m_Size", {1.0, 1.4, 1.0}},
                                     {"m_Offset", {0.0, 0.2, 0.0}},
                                     {"m_Color", kSteel},
                                     {"m_EdgeLines", false}}});
    em.Add(std::move(o));
}

// A Cutter cell: its trigger, a spinning saw blade in the play plane, and, when it hangs above the ground of
// its column, an arm down to that ground so it does not float.
void EmitCutter(Emitter& em, const std::string& legId, const std::string& leg, float x, float y,
                int groundTop) {
    const std::string id = em.NextId(leg, "cutter");
    ojson o = em.Object(id, "Cutter", legId, x + 0.5f, y + 0.5f, 0);
    em.Trigger(o, 0.9f, 0.9f);
    o["components"] = ojson::array({{{"type", "DeathTrigger"}}});
    em.Add(std::move(o));
    ojson blade = em.Object(id + ".blade", "CutterBlade", legId, x + 0.5f, y + 0.5f, 0);
    blade["scale"] = Vec(1.25f, 1.25f, 1.0f);
    blade["components"] = ojson::array(
        {{{"type", "MeshRenderer"}, {"m_Shape", "Blade"}, {"m_Color", kSteel}, {"m_EdgeLines", false}},
         {{"type", "SpinVisual"}, {"m_DegreesPerSecond", 300}}});
    em.Add(std::move(blade));
    const float reach = y + 0.5f - static_cast<float>(groundTop);
    if (groundTop < 0 || reach < 1.0f) return;
    ojson arm = em.Object(id + ".arm", "CutterArm", legId, x + 0.5f,
                          static_cast<float>(groundTop) + reach * 0.5f, 0.25f);
    arm["scale"] = Vec(0.25f, reach, 0.25f);
    arm["components"] =
        ojson::array({{{"type", "MeshRenderer"}, {"m_Color", kDarkSteel}, {"m_EdgeLines", false}}});
    em.Add(std::move(arm));
}

// The finish: a trigger column that catches the hero at any height above its line (a full jump is 10.6 high,
// and later abilities reach about 34), its sound, a checkered flag on a pole behind the path and a band of
// light up the line so that it reads from afar.
constexpr float kFinishCatchHeight = 60.0f;
constexpr float kFinishBandHeight = 14.0f;
// Behind the play plane, so the hero passes in front of posts and poles.
constexpr float kPropDepth = 1.5f;

void EmitFinish(Emitter& em, const std::string& legId, float x, float y) {
    ojson line = em.Object("finish", "FinishLine", legId, x + 0.5f, y + kFinishCatchHeight * 0.5f, 0);
    em.Trigger(line, 1.0f, kFinishCatchHeight);
    line["components"] =
        ojson::array({{{"type", "FinishLevel"}}, {{"type", "AudioSource"}, {"m_Clip", "Finish"}}});
    em.Add(std::move(line));

    ojson pole = em.Object("finish.pole", "FinishPole", legId, x + 0.5f, y + 4.5f, kPropDepth);
    pole["scale"] = Vec(0.25f, 9.0f, 0.25f);
    pole["components"] = ojson::array(
        {{{"type", "MeshRenderer"}, {"m_Color", {0.85, 0.86, 0.88, 1.0}}, {"m_EdgeLines", false}}});
    em.Add(std::move(pole));
    ojson flag = em.Object("finish.flag", "FinishFlag", legId, x + 2.125f, y + 7.875f, kPropDepth);
    flag["scale"] = Vec(3.0f, 2.0f, 0.0625f);
    flag["components"] = ojson::array({{{"type", "MeshRenderer"},
                                        {"m_Texture", "checker"},
                                        {"m_Tiling", 0.5},
                                        {"m_Emission", 0.35},
                                        {"m_EdgeLines", false}}});
    em.Add(std::move(flag));
    ojson band = em.Object("finish.band", "FinishBand", legId, x + 0.5f, y + kFinishBandHeight * 0.5f, 0);
    band["scale"] = Vec(1.0f, kFinishBandHeight, 0.0625f);
    band["components"] = ojson::array({{{"type", "MeshRenderer"},
                                        {"m_Color", {1.0, 0.9, 0.45, 0.28}},
                                        {"m_Emission", 1.0},
                                        {"m_EdgeLines", false}}});
    em.Add(std::move(band));
}

// A checkpoint: its trigger (the respawn point moves there), and a post whose lamp lights, with sparks and a
// chime, when the hero first reaches it.
void EmitCheckpoint(Emitter& em, const std::string& legId, const std::string& leg, int number, float x,
                    float y) {
    const std::string id = em.NextId(leg, "cp");
    ojson cp = em.Object(id, "Checkpoint" + std::to_string(number), legId, x + 0.5f, y + 2.0f, 0);
    em.Trigger(cp, 1.0f, 4.0f);
    cp["components"] =
        ojson::array({{{"type", "spawners"}},
                      {{"type", "AudioSource"}, {"m_Clip", "Checkpoint"}},
                      {{"type", "CheckpointLamp"},
                       {"m_Lamp", {{"ref", id + ".lamp"}, {"component", "MeshRenderer"}}},
                       {"m_Sparks", {{"ref", id + ".sparks"}, {"component", "ParticleSystem"}}},
                       {"m_Chime", {{"ref", id}, {"component", "AudioSource"}}}}});
    em.Add(std::move(cp));
    ojson post = em.Object(id + ".post", "CheckpointPost", legId, x + 0.5f, y + 1.5f, kPropDepth);
    post["scale"] = Vec(0.25f, 3.0f, 0.25f);
    post["components"] =
        ojson::array({{{"type", "MeshRenderer"}, {"m_Surface", "Platform"}, {"m_EdgeLines", false}}});
    em.Add(std::move(post));
    ojson lamp = em.Object(id + ".lamp", "CheckpointLamp", legId, x + 0.5f, y + 3.25f, kPropDepth);
    lamp["scale"] = Vec(0.625f, 0.625f, 0.625f);
    lamp["components"] = ojson::array(
        {{{"type", "MeshRenderer"}, {"m_Shape", "Sphere"}, {"m_Color", {0.32, 0.36, 0.44, 1.0}}}});
    em.Add(std::move(lamp));
    ojson sparks =
        em.Object(id + ".sparks", "CheckpointSparks", legId, x + 0.5f, y + 3.25f, kPropDepth - 0.5f);
    sparks["components"] = ojson::array({{{"type", "ParticleSystem"},
                                          {"m_PlayOnAwake", false},
                                          {"m_Looping", false},
                                          {"m_Duration", 0.1},
                                          {"m_EmissionRate", 0},
                                          {"m_Burst", 28},
                                          {"m_Lifetime", 0.9},
                                          {"m_StartSpeed", 3.5},
                                          {"m_ConeAngle", 70},
                                          {"m_Gravity", 4},
                                          {"m_StartSize", 0.22},
                                          {"m_EndSize", 0.05},
                                          {"m_StartColor", {1.0, 0.9, 0.5, 1.0}},
                                          {"m_EndColor", {1.0, 0.7, 0.3, 0.0}},
                                          {"m_Additive", true}}});
    em.Add(std::move(sparks));
}

// Past the end of the finish's leg: level ground for the hero to run on while the results scene comes up
// (the transition takes 2 s, 38 units at full run), closed by a wall, so that a finish never ends in a fall.
constexpr float kRunOutLength = 44.0f;
constexpr float kRunOutWallHeight = 10.0f;

void EmitRunOut(Emitter& em, const std::string& legId, const std::string& leg,
                const std::vector<std::string>& rows, float finishY) {
    const std::vector<int> tops = GroundTops(rows);
    const float x0 = static_cast<float>(tops.size());
    const float top = !tops.empty() && tops.back() > 0 ? static_cast<float>(tops.back()) : finishY;
    if (top <= 0.0f) return;
    em.Solid(legId, leg, {x0, 0.0f, x0 + kRunOutLength, top}, "Ground", "runout");
    em.Earth(legId, leg, {x0, 0.0f, x0 + kRunOutLength, top});
    em.Solid(legId, leg, {x0 + kRunOutLength, 0.0f, x0 + kRunOutLength + 2.0f, top + kRunOutWallHeight},
             "EndWall", "runout");
    em.Earth(legId, leg, {x0 + kRunOutLength, 0.0f, x0 + kRunOutLength + 2.0f, top});
    em.extent = std::max(em.extent, x0 + kRunOutLength + 2.0f);
}

// ---- one-way planks, ladders, nets and water ----

constexpr float kPlankThickness = 0.25f;
// The pass volume of a plank covers the plank and this much below it (the hero is 2 tall, and a jump rises
// up to 0.64 a step), ...
constexpr float kPlankPassDepth = 2.5f;
// ... and stops this far under the plank's top, so a hero standing on the plank is not inside it.
constexpr float kPlankPassTopGap = 0.05f;
// Ladders and nets are drawn this far behind the play plane, so the hero is drawn on them.
constexpr float kClimbableDepth = 0.4f;
// A ladder's line is where the hero's middle goes: from standing at its foot to standing this far above its
// top cell, so that at the top he is clear of a plank he climbed through (its pass volume lets him go).
constexpr float kLadderTopClearance = 0.3f;
constexpr float kHeroMiddleAboveFeet = 1.0f;
constexpr float kRopeSpacing = 0.5f;
// The highest bank above a water surface that a swimmer pushing up and onward lands on.
constexpr float kSwimOutRise = 2.5f;

ojson Color(float r, float g, float b, float a = 1.0f) { return ojson::array({r, g, b, a}); }

// Runs of one cell kind along each row, bottom row first: a row of planks never merges with the next.
std::vector<Box> RowRuns(const std::vector<std::string>& rows, char cell) {
    std::vector<Box> out;
    const int h = static_cast<int>(rows.size());
    for (int y = 0; y < h; ++y) {
        const std::string& row = rows[static_cast<size_t>(h - 1 - y)];
        for (int x = 0; x < static_cast<int>(row.size());) {
            if (row[static_cast<size_t>(x)] != cell) {
                ++x;
                continue;
            }
            int e = x;
            while (e < static_cast<int>(row.size()) && row[static_cast<size_t>(e)] == cell) ++e;
            out.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(e),
                           static_cast<float>(y + 1)});
            x = e;
        }
    }
    return out;
}

char CellAt(const std::vector<std::string>& rows, int x, int y) {
    const int h = static_cast<int>(rows.size());
    if (y < 0 || y >= h || x < 0) return ' ';
    const std::string& row = rows[static_cast<size_t>(h - 1 - y)];
    return x < static_cast<int>(row.size()) ? row[static_cast<size_t>(x)] : ' ';
}

// A box whose underside roofs a passage at most this many rows high (a crawl tunnel, a squeeze) is drawn only
// behind the play plane: its front face would hide the hero beneath it from the camera.
constexpr int kLowRoofPassage = 2;
// The depth a cut-away roof keeps, from this far behind the play plane to the slab's back.
constexpr float kCutAwayFront = 0.5f;

// The height of the passage under each column of the box: 1 or 2 free rows over ground, else 0.
std::vector<int> LowPassagesUnder(const std::vector<std::string>& rows, const Box& b) {
    const auto free = [&](int x, int y) {
        const char c = CellAt(rows, x, y);
        return !IsGround(c) && c != 'H';
    };
    std::vector<int> out;
    for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
        int y = static_cast<int>(b.y0) - 1;
        int height = 0;
        while (y >= 0 && free(x, y) && height <= kLowRoofPassage) {
            --y;
            ++height;
        }
        const bool low = height >= 1 && height <= kLowRoofPassage && y >= 0 && IsGround(CellAt(rows, x, y));
        out.push_back(low ? height : 0);
    }
    return out;
}

// Dark earth at the back of the passages under a cut-away roof, so they read as burrows (visual only).
void EmitBurrowBacks(Emitter& em, const std::string& legId, const std::string& leg, const Box& b,
                     const std::vector<int>& passages) {
    for (size_t i = 0; i < passages.size();) {
        size_t e = i;
        while (e < passages.size() && passages[e] == passages[i]) ++e;
        if (passages[i] > 0) {
            const float x0 = b.x0 + static_cast<float>(i), x1 = b.x0 + static_cast<float>(e);
            const float h = static_cast<float>(passages[i]);
            ojson back = em.Object(em.NextId(leg, "burrow"), "BurrowBack", legId, (x0 + x1) * 0.5f,
                                   b.y0 - h * 0.5f, kSlabDepth * 0.5f - 0.25f);
            back["scale"] = Vec(x1 - x0, h, 0.5f);
            back["components"] = ojson::array(
                {{{"type", "MeshRenderer"}, {"m_Color", {0.24, 0.17, 0.11, 1.0}}, {"m_EdgeLines", false}}});
            em.Add(std::move(back));
        }
        i = e;
    }
}

// Draws a solid's renderers from kCutAwayFront to its back face only; the collider keeps the full slab.
void CutAwayFront(ojson& object) {
    const float depth = kSlabDepth * 0.5f - kCutAwayFront;
    for (ojson& c : object["components"]) {
        if (c.value("type", "") != "MeshRenderer") continue;
        if (!c.contains("m_Size")) c["m_Size"] = ojson::array({1.0, 1.0, 1.0});
        if (!c.contains("m_Offset")) c["m_Offset"] = ojson::array({0.0, 0.0, 0.0});
        c["m_Size"][2] = depth / kSlabDepth;
        c["m_Offset"][2] = (kCutAwayFront + depth * 0.5f) / kSlabDepth;
    }
}

// `=`: a thin solid board at the top of its cells and, on a child, the pass volume with its OneWayPlatform.
void EmitPlanks(Emitter& em, const std::string& legId, const Leg& leg) {
    for (const Box& b : RowRuns(leg.rows, '=')) {
        const float w = b.x1 - b.x0;
        const std::string id = em.NextId(leg.name, "plank");
        ojson plank =
            em.Object(id, "Plank", legId, (b.x0 + b.x1) * 0.5f, b.y1 - kPlankThickness * 0.5f, 0.0f);
        plank["colliders"] =
            ojson::array({{{"shape", "box"}, {"size", Vec(w, kPlankThickness, kSlabDepth)}}});
        ojson mesh = Emitter::Mesh("Platform");
        mesh["m_Size"] = Vec(w, kPlankThickness, kSlabDepth);
        plank["components"] = ojson::array({mesh});
        em.Add(std::move(plank));
        const float top = b.y1 - kPlankPassTopGap;
        const float bottom = b.y1 - kPlankThickness - kPlankPassDepth;
        const float plankMiddle = b.y1 - kPlankThickness * 0.5f;
        ojson pass =
            em.Object(id + ".pass", "PlankPass", id, 0.0f, (top + bottom) * 0.5f - plankMiddle, 0.0f);
        pass["colliders"] = ojson::array(
            {{{"shape", "box"}, {"size", Vec(w, top - bottom, kSlabDepth)}, {"isTrigger", true}}});
        pass["components"] =
            ojson::array({{{"type", "OneWayPlatform"}, {"m_PlatformCollider", {{"ref", id}}}}});
        em.Add(std::move(pass));
    }
}

// `H`: a ladder up each column of cells (through a plank right above its top), its trigger on the climbable
// layer, drawn as two rails and rungs.
void EmitLadders(Emitter& em, const std::string& legId, const Leg& leg) {
    for (Box b : MergeCells(leg.rows, 'H')) {
        bool throughPlank = true;
        for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x)
            throughPlank = throughPlank && CellAt(leg.rows, x, static_cast<int>(b.y1)) == '=';
        if (throughPlank) b.y1 += 1.0f;
        const float cx = (b.x0 + b.x1) * 0.5f;
        const float lineBottom = b.y0 + kHeroMiddleAboveFeet;
        const float lineTop = b.y1 + kHeroMiddleAboveFeet + kLadderTopClearance;
        const float height = lineTop - lineBottom;
        const float cy = (lineBottom + lineTop) * 0.5f;
        ojson ladder = em.Object(em.NextId(leg.name, "ladder"), "Ladder", legId, cx, cy, 0.0f);
        ladder["layer"] = "Climbable";
        ladder["colliders"] =
            ojson::array({{{"shape", "box"}, {"size", Vec(0.5f, height, 1.0f)}, {"isTrigger", true}}});
        ojson parts =
            ojson::array({{{"type", "Ladder"}, {"m_Height", height}, {"m_ScaleToLocalScale", false}}});
        auto part = [&](float x, float y, float w, float h) {
            parts.push_back({{"type", "MeshRenderer"},
                             {"m_Size", Vec(w, h, 0.1f)},
                             {"m_Offset", Vec(x, y, kClimbableDepth)},
                             {"m_Color", Color(0.52f, 0.34f, 0.18f)},
                             {"m_EdgeLines", false}});
        };
        const float halfWidth = (b.x1 - b.x0) * 0.5f - 0.2f;
        // Rails from the foot to a hand-hold above the top cell.
        const float railBottom = b.y0, railTop = b.y1 + 1.0f;
        for (const float side : {-halfWidth, halfWidth})
            part(side, (railBottom + railTop) * 0.5f - cy, 0.12f, railTop - railBottom);
        for (float y = b.y0 + 0.25f; y < b.y1 + 0.01f; y += 0.5f) part(0.0f, y - cy, halfWidth * 2.0f, 0.1f);
        ladder["components"] = parts;
        em.Add(std::move(ladder));
    }
}

// `N`: a net over each rectangle of cells, drawn as a rope mesh. The hero's whole body stays on the drawn
// net: his middle crawls from 1 above its bottom to 1 below its top (a net two rows high is a line to crawl
// along), so a ceiling over the net is never reached.
void EmitNets(Emitter& em, const std::string& legId, const Leg& leg) {
    for (const Box& b : MergeCells(leg.rows, 'N')) {
        const float bottom = b.y0 + kHeroMiddleAboveFeet;
        const float top = std::max(bottom, b.y1 - kHeroMiddleAboveFeet);
        const float cx = (b.x0 + b.x1) * 0.5f, cy = (bottom + top) * 0.5f;
        const float w = b.x1 - b.x0;
        ojson net = em.Object(em.NextId(leg.name, "net"), "Net", legId, cx, cy, 0.0f);
        net["layer"] = "Climbable";
        net["colliders"] = ojson::array(
            {{{"shape", "box"}, {"size", Vec(w, std::max(top - bottom, 0.5f), 1.0f)}, {"isTrigger", true}}});
        // One rope strip over the drawn cells: the rows back and forth from the bottom, then the columns back
        // and forth from the corner where the rows ended, so every piece of the strip runs along the mesh.
        ojson points = ojson::array();
        const float x0 = b.x0 - cx, x1 = b.x1 - cx, y0 = b.y0 - cy, y1 = b.y1 - cy;
        const int rows = static_cast<int>(std::lround((b.y1 - b.y0) / kRopeSpacing)) + 1;
        const int columns = static_cast<int>(std::lround((b.x1 - b.x0) / kRopeSpacing)) + 1;
        for (int i = 0; i < rows; ++i) {
            const float y = y0 + static_cast<float>(i) * kRopeSpacing;
            const bool rightward = i % 2 == 0;
            points.push_back(Vec(rightward ? x0 : x1, y, kClimbableDepth));
            points.push_back(Vec(rightward ? x1 : x0, y, kClimbableDepth));
        }
        const bool rowsEndRight = rows % 2 == 1;
        for (int i = 0; i < columns; ++i) {
            const float x = rowsEndRight ? x1 - static_cast<float>(i) * kRopeSpacing
                                         : x0 + static_cast<float>(i) * kRopeSpacing;
            const bool downward = i % 2 == 0;
            points.push_back(Vec(x, downward ? y1 : y0, kClimbableDepth));
            points.push_back(Vec(x, downward ? y0 : y1, kClimbableDepth));
        }
        net["components"] = ojson::array(
            {{{"type", "Net"}, {"m_Width", w}, {"m_Height", top - bottom}, {"m_ScaleToLocalScale", false}},
             {{"type", "LineRenderer"},
              {"m_Positions", points},
              {"m_UseWorldSpace", false},
              {"m_Width", 0.08},
              {"m_Color", Color(0.78f, 0.66f, 0.45f)}}});
        em.Add(std::move(net));
    }
}

// `~`: a water volume on the water layer, drawn see-through; water on the bottom row gets a pool floor.
void EmitWater(Emitter& em, const std::string& legId, const Leg& leg) {
    for (const Box& b : MergeCells(leg.rows, '~')) {
        ojson water = em.Object(em.NextId(leg.name, "water"), "Water", legId, (b.x0 + b.x1) * 0.5f,
                                (b.y0 + b.y1) * 0.5f, 0.0f);
        water["layer"] = "Water";
        em.Trigger(water, b.x1 - b.x0, b.y1 - b.y0);
        water["components"] =
            ojson::array({{{"type", "MeshRenderer"}, {"m_Surface", "Water"}, {"m_EdgeLines", false}}});
        em.Add(std::move(water));
        if (b.y0 <= 0.0f) {
            const Box floor{b.x0, -1.0f, b.x1, 0.0f};
            em.Solid(legId, leg.name, floor, "PoolFloor", "pool");
            em.Earth(legId, leg.name, floor);
        }
    }
}

// A gap whose every column holds water is swum, not jumped: it is within reach when the landing is no higher
// above the water's surface than a swimmer pushing up leaves the water by. One whose every column holds a net
// (or water) is crawled across.
void BridgeGaps(const Leg& leg, std::vector<Gap>& gaps, size_t firstOfLeg, const std::vector<int>& tops) {
    const int h = static_cast<int>(leg.rows.size());
    for (size_t i = firstOfLeg; i < gaps.size(); ++i) {
        Gap& g = gaps[i];
        bool bridged = true, swum = false;
        int surface = -1;
        for (int x = g.fromColumn + 1; x <= g.fromColumn + g.width && bridged; ++x) {
            int waterTop = -1;
            bool net = false;
            for (int y = 0; y < h; ++y) {
                const char c = CellAt(leg.rows, x, y);
                if (c == '~') waterTop = y + 1;
                net = net || c == 'N';
            }
            bridged = waterTop >= 0 || net;
            if (waterTop >= 0) {
                swum = true;
                surface = std::max(surface, waterTop);
            }
        }
        if (!bridged) continue;
        const int landing = tops[static_cast<size_t>(g.fromColumn + g.width + 1)];
        g.bridgedBy = swum ? "water" : "net";
        g.withinReach = !swum || static_cast<float>(landing - surface) <= kSwimOutRise;
    }
}

// The gaps in the walkable surface, and its steps up higher than the world's plain step-up.
void ReportGapsAndSteps(const LevelSource& level, const Leg& leg, const std::vector<int>& tops,
                        std::vector<Gap>& gaps, std::vector<Gap>& steps) {
    int lastGround = -1;
    for (int c = 0; c < static_cast<int>(tops.size()); ++c) {
        const int top = tops[static_cast<size_t>(c)];
        if (top < 0) continue;
        if (lastGround >= 0) {
            const int dh = top - tops[static_cast<size_t>(lastGround)];
            if (c - lastGround > 1) {
                gaps.push_back({leg.name, lastGround, c - lastGround - 1, dh, false, ""});
            } else if (dh > PlainStepUp(level.world)) {
                steps.push_back({leg.name, lastGround, 0, dh, false, ""});
            }
        }
        lastGround = c;
    }
}

// The headroom over each gap: the lowest ceiling over its take-off, its columns and its landing, above the
// take-off's floor.
void MarkHeadroom(const std::vector<int>& tops, const std::vector<int>& ceilings, std::vector<Gap>& gaps,
                  size_t firstOfLeg) {
    for (size_t i = firstOfLeg; i < gaps.size(); ++i) {
        Gap& g = gaps[i];
        const int floor = tops[static_cast<size_t>(g.fromColumn)];
        for (int c = g.fromColumn; c <= g.fromColumn + g.width + 1 && c < static_cast<int>(ceilings.size()); ++c) {
            const int ceiling = ceilings[static_cast<size_t>(c)];
            if (ceiling >= 0 && (g.headroom < 0 || ceiling - floor < g.headroom)) g.headroom = ceiling - floor;
        }
    }
}

// A chimney's face to wall-jump from is within this many columns in front of the face it climbs, and solid
// from this near the take-off's height to this near the top (a jump reaches it; the last wall jump carries
// over the top).
constexpr int kChimneyWidth = 6;
constexpr int kChimneyReach = 6;
// A ladder or net this near a step's face, from its foot to this near its top, climbs it.
constexpr int kClimbableNearFace = 2;

// Steps climbed by a ladder or net beside their face.
void BridgeSteps(const Leg& leg, const std::vector<int>& tops, std::vector<Gap>& steps, size_t firstOfLeg) {
    for (size_t i = firstOfLeg; i < steps.size(); ++i) {
        Gap& s = steps[i];
        const int low = tops[static_cast<size_t>(s.fromColumn)], high = low + s.deltaHeight;
        const int face = s.fromColumn + 1;
        for (int x = face - kClimbableNearFace - 1; x <= face + kClimbableNearFace && s.bridgedBy.empty();
             ++x) {
            for (const char kind : {'H', 'N'}) {
                int bottom = -1, top = -1;
                for (int y = 0; y < static_cast<int>(leg.rows.size()); ++y) {
                    if (CellAt(leg.rows, x, y) != kind) continue;
                    if (bottom < 0) bottom = y;
                    top = y + 1;
                }
                if (bottom >= 0 && bottom <= low + 1 && top >= high - kClimbableNearFace)
                    s.bridgedBy = kind == 'H' ? "ladder" : "net";
            }
        }
    }
}

// Steps that are the roof of a passage the hero goes under: the floor runs on at his level beneath the
// roof to where it ends. A passage 1 high is crawled or slid, so it needs Crouch or Slide unlocked.
void BridgeStepsByPassages(const LevelSource& level, const Leg& leg, const std::vector<int>& tops,
                           std::vector<Gap>& steps, size_t firstOfLeg) {
    const auto locked = [&](const char* name) {
        return std::find(level.locks.begin(), level.locks.end(), name) != level.locks.end();
    };
    const bool crawls = !locked("Crouch") || !locked("Slide");
    const int width = static_cast<int>(tops.size()), height = static_cast<int>(leg.rows.size());
    for (size_t i = firstOfLeg; i < steps.size(); ++i) {
        Gap& s = steps[i];
        if (!s.bridgedBy.empty()) continue;
        const int floor = tops[static_cast<size_t>(s.fromColumn)];  // the row he stands in
        int lowest = height;  // the lowest room under the roof
        int x = s.fromColumn + 1;
        for (; x < width && tops[static_cast<size_t>(x)] != floor; ++x) {
            if (!IsGround(CellAt(leg.rows, x, floor - 1))) break;
            int room = 0;
            while (floor + room < height && !IsGround(CellAt(leg.rows, x, floor + room))) ++room;
            lowest = std::min(lowest, room);
        }
        const bool through = x < width && tops[static_cast<size_t>(x)] == floor;
        if (through && lowest >= 1 && (lowest >= 2 || crawls)) {
            s.bridgedBy = "passage";
            s.withinReach = true;
        }
    }
}

// A landing whose front is solid this far down from its top can be clung to.
constexpr int kClingFace = 4;

// Whether each jump's landing has a solid face under its top.
void FindLandingFaces(const Leg& leg, const std::vector<int>& tops, std::vector<Gap>& jumps, size_t first) {
    for (size_t i = first; i < jumps.size(); ++i) {
        Gap& g = jumps[i];
        const int x = g.fromColumn + g.width + 1, top = tops[static_cast<size_t>(x)];
        g.faceAtLanding = top >= kClingFace;
        for (int y = top - kClingFace; y < top && g.faceAtLanding; ++y)
            g.faceAtLanding = IsSolid(CellAt(leg.rows, x, y));
    }
}

// A face to wall-jump from within a chimney's width in front of a step or of a gap's landing: a column
// solid from near the take-off's height to near the landing's, with air on its side toward the landing.
void FindFacingWalls(const Leg& leg, const std::vector<int>& tops, std::vector<Gap>& jumps, size_t first) {
    for (size_t i = first; i < jumps.size(); ++i) {
        Gap& g = jumps[i];
        const int low = tops[static_cast<size_t>(g.fromColumn)], high = low + g.deltaHeight;
        const int face = g.fromColumn + g.width + 1;
        const int y0 = low + kChimneyReach, y1 = std::max(y0, high - kChimneyReach);
        for (int x = face - 1 - kChimneyWidth; x < face - 1 && !g.facingWall; ++x) {
            bool wall = x >= 0;
            for (int y = y0; y <= y1 && wall; ++y)
                wall = IsSolid(CellAt(leg.rows, x, y)) && !IsGround(CellAt(leg.rows, x + 1, y));
            g.facingWall = wall;
        }
    }
}

// A rock or wall standing in water with water under it is the roof of a passage a swimmer dives through, not
// ground to land on: the gaps on either side of it are one swim, landing on the bank after it.
void JoinSwimsUnderRocks(const Leg& leg, std::vector<Gap>& gaps, size_t firstOfLeg,
                         const std::vector<int>& tops) {
    const auto underwater = [&](int x) {
        const int h = static_cast<int>(leg.rows.size());
        int lowest = 0;
        while (lowest < h && !IsGround(CellAt(leg.rows, x, lowest))) ++lowest;
        for (int y = 0; y < lowest; ++y)
            if (CellAt(leg.rows, x, y) == '~') return true;
        return false;
    };
    for (size_t i = firstOfLeg; i + 1 < gaps.size();) {
        Gap& a = gaps[i];
        const Gap& b = gaps[i + 1];
        bool passage = true;
        for (int x = a.fromColumn + a.width + 1; x <= b.fromColumn && passage; ++x) passage = underwater(x);
        if (!passage) {
            ++i;
            continue;
        }
        a.width = b.fromColumn + b.width - a.fromColumn;
        a.deltaHeight =
            tops[static_cast<size_t>(b.fromColumn + b.width + 1)] - tops[static_cast<size_t>(a.fromColumn)];
        a.withinReach = false;  // only as a swim
        gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

void EmitClimbablesAndWater(Emitter& em, const std::string& legId, const Leg& leg) {
    EmitPlanks(em, legId, leg);
    EmitLadders(em, legId, leg);
    EmitNets(em, legId, leg);
    EmitWater(em, legId, leg);
}

// ---- back planes, rides, movers and plane changes -------------------------------------------------

// The legs as the expansion lays them out: each leg, then its back plane as a leg of its own ("a.back")
// under it.
std::vector<Leg> WithBackPlanes(const std::vector<Leg>& legs) {
    std::vector<Leg> out;
    for (const Leg& leg : legs) {
        out.push_back(leg);
        if (leg.backRows.empty()) continue;
        Leg back;
        back.name = leg.name + ".back";
        back.backOf = leg.name;
        back.rows = leg.backRows;
        back.sourceLine = leg.backSourceLine;
        out.push_back(std::move(back));
    }
    return out;
}

// A point of a leg's frame (the tool links no engine code).
struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

// "(x,y)" without spaces.
bool ToPair(const std::string& s, float& x, float& y) {
    if (s.size() < 5 || s.front() != '(' || s.back() != ')') return false;
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ToFloat(s.substr(1, comma - 1), x) && ToFloat(s.substr(comma + 1, s.size() - comma - 2), y);
}

// Launch and door volumes are at least this tall, like checkpoints, so a jump does not pass over them.
constexpr float kRideMinTriggerHeight = 4.0f;
// A platform drawn one row high is a plank this thick at the top of the row.
constexpr float kPlatformThickness = 0.5f;
// Points of the flight's arc drawn over a launch volume.
constexpr int kArcSamples = 17;

struct RideObjects {
    const LevelSource& level;
    const std::vector<Leg>& planes;
    Emitter& em;
    std::string& error;
    const ObjectEntry* entry = nullptr;

    struct Crossing {
        std::string plane;
        float x0, x1;
        std::string kind;
    };
    std::vector<Crossing> crossings;

    bool Fail(const std::string& what) {
        error = level.file + ":" + std::to_string(entry->sourceLine) + ": " + what;
        return false;
    }

    struct Cell {
        const Leg* plane = nullptr;
        int x = 0, y = 0;  // y from the bottom row
    };
    std::vector<Cell> CellsOf(char key) const {
        std::vector<Cell> out;
        for (const Leg& plane : planes) {
            const int h = static_cast<int>(plane.rows.size());
            for (int r = 0; r < h; ++r) {
                const std::string& row = plane.rows[static_cast<size_t>(r)];
                for (int c = 0; c < static_cast<int>(row.size()); ++c)
                    if (row[static_cast<size_t>(c)] == key) out.push_back({&plane, c, h - 1 - r});
            }
        }
        return out;
    }
    bool OneCell(const std::string& key, const char* what, Cell& out) {
        if (key.size() != 1) return Fail("\"" + key + "\" is not a grid letter");
        const std::vector<Cell> cells = CellsOf(key[0]);
        if (cells.size() != 1)
            return Fail(std::string(what) + " '" + key + "' must mark exactly one cell of the grid, found " +
                        std::to_string(cells.size()));
        out = cells[0];
        return true;
    }
    // The key's cells as one rectangle, in one plane.
    bool OneBox(const std::string& key, const Leg*& plane, Box& box) {
        if (key.size() != 1) return Fail("\"" + key + "\" is not a grid letter");
        const std::vector<Cell> cells = CellsOf(key[0]);
        if (cells.empty()) return Fail("'" + key + "' is not in the grid");
        plane = cells[0].plane;
        for (const Cell& c : cells)
            if (c.plane != plane) return Fail("the cells of '" + key + "' lie in more than one leg or plane");
        const std::vector<Box> boxes = MergeCells(plane->rows, key[0]);
        if (boxes.size() != 1) return Fail("the cells of '" + key + "' must form one rectangle");
        box = boxes[0];
        return true;
    }
    static std::string PlaneId(const Leg& plane) { return "leg." + plane.name; }
    // Whether two planes belong to one leg (its front and back rows).
    bool SameLeg(const Leg& a, const Leg& b) const {
        const std::string la = a.backOf.empty() ? a.name : a.backOf;
        const std::string lb = b.backOf.empty() ? b.name : b.backOf;
        return la == lb;
    }
    float PlaneZ(const Leg& plane) const { return plane.backOf.empty() ? 0.0f : *level.backDepth; }

    static ojson Color(float r, float g, float b, float a = 1.0f) { return ojson::array({r, g, b, a}); }
    ojson Mesh(const std::string& id, const std::string& name, const std::string& parent, Vec3 at, Vec3 scale,
               ojson renderer) {
        ojson o = em.Object(id, name, parent, at.x, at.y, at.z);
        o["scale"] = Vec(scale.x, scale.y, scale.z);
        renderer["type"] = "MeshRenderer";
        o["components"] = ojson::array({renderer});
        return o;
    }

    // a rope b [skate] [letgo D] [curve (dx,dy) (dx,dy)]
    bool Rope() {
        const std::vector<std::string>& w = entry->words;
        Cell a, b;
        if (!OneCell(entry->key, "a rope's anchor", a)) return false;
        if (w.size() < 2) return Fail("expected: KEY rope TO [skate] [letgo D] [curve (dx,dy) (dx,dy)]");
        if (!OneCell(w[1], "a rope's anchor", b)) return false;
        if (a.plane != b.plane) return Fail("both anchors of a rope must lie in one leg and plane");
        bool skate = false, curved = false;
        float letGo = 0.5f, c1x = 0, c1y = 0, c2x = 0, c2y = 0;
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "skate") {
                skate = true;
            } else if (w[i] == "letgo" && i + 1 < w.size() && ToFloat(w[i + 1], letGo) && letGo >= 0.0f) {
                ++i;
            } else if (w[i] == "curve" && i + 2 < w.size() && ToPair(w[i + 1], c1x, c1y) &&
                       ToPair(w[i + 2], c2x, c2y)) {
                curved = true;
                i += 2;
            } else {
                return Fail("unexpected \"" + w[i] + "\" in the rope line (offsets are written (dx,dy))");
            }
        }
        const Leg& plane = *a.plane;
        const std::string parent = PlaneId(plane);
        const std::string id = em.NextId(plane.name, "rope");
        const Vec3 p1{a.x + 0.5f, a.y + 0.5f, 0.0f}, p2{b.x + 0.5f, b.y + 0.5f, 0.0f};
        ojson anchorLook = {
            {"m_Shape", "Sphere"}, {"m_Color", Color(0.42f, 0.3f, 0.18f)}, {"m_EdgeLines", false}};
        em.Add(Mesh(id + ".a1", "RopeAnchor", parent, p1, {0.35f, 0.35f, 0.35f}, anchorLook));
        em.Add(Mesh(id + ".a2", "RopeAnchor", parent, p2, {0.35f, 0.35f, 0.35f}, anchorLook));
        // Posts from the ground up to each anchor, behind the plane, so a rope hangs from something.
        const std::vector<int> tops = GroundTops(plane.rows);
        for (const auto& [cell, tag] : {std::pair{a, ".post1"}, std::pair{b, ".post2"}}) {
            const int top = cell.x < static_cast<int>(tops.size()) ? tops[static_cast<size_t>(cell.x)] : -1;
            const float y0 = top >= 0 && top <= cell.y ? static_cast<float>(top) : -kEarthDepth;
            const float y1 = cell.y + 0.5f;
            em.Add(Mesh(id + tag, "RopePost", parent, {cell.x + 0.5f, (y0 + y1) * 0.5f, kPropDepth},
                        {0.22f, y1 - y0, 0.22f},
                        {{"m_Color", Color(0.45f, 0.33f, 0.2f)}, {"m_EdgeLines", false}}));
        }
        em.Add(
            em.Object(id + ".carrier", "RopeCarrier", parent, (p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, 0));
        const char* type = curved ? "CurvedZipline" : "Zipline";
        ojson ropeFields = {{"type", type},
                            {"m_Anchor1", {{"ref", id + ".a1"}}},
                            {"m_Anchor2", {{"ref", id + ".a2"}}},
                            {"m_ColPointTransform", {{"ref", id + ".carrier"}}},
                            {"m_IsSkateLine", skate},
                            {"m_LetGoDistance", letGo}};
        if (curved) {
            em.Add(em.Object(id + ".bp1", "RopeBend", parent, p1.x + c1x, p1.y + c1y, 0));
            em.Add(em.Object(id + ".bp2", "RopeBend", parent, p2.x + c2x, p2.y + c2y, 0));
            ropeFields["m_BP1"] = {{"ref", id + ".bp1"}};
            ropeFields["m_BP2"] = {{"ref", id + ".bp2"}};
        }
        ojson rope;
        rope["id"] = id;
        rope["template"] = curved ? "curved_zipline_rope" : "zipline_rope";
        rope["name"] = skate ? "SkateLine" : "Zipline";
        rope["parent"] = parent;
        rope["position"] = Vec((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, 0);
        rope["overrides"] = ojson::array({ropeFields});
        if (skate) {
            // A rail: thicker, and steel instead of rope.
            rope["overrides"].push_back(
                {{"type", "LineRenderer"}, {"m_Width", 0.14}, {"m_Color", Color(0.62f, 0.66f, 0.72f)}});
        }
        em.Add(std::move(rope));
        crossings.push_back({plane.name, std::min(p1.x, p2.x), std::max(p1.x, p2.x), "rope"});
        return true;
    }

    // The key's cells as a kinematic platform: a plank at the top of a single row, else the whole box.
    ojson Platform(const Leg& plane, const Box& box, const std::string& id, Vec3 at) {
        const float h = box.y1 - box.y0 <= 1.0f ? kPlatformThickness : box.y1 - box.y0;
        ojson o = em.Object(id, "MovingPlatform", PlaneId(plane), at.x, at.y, at.z);
        o["scale"] = Vec(box.x1 - box.x0, h, kSlabDepth);
        o["colliders"] = ojson::array({{{"shape", "box"}, {"body", "kinematic"}}});
        o["components"] = ojson::array({Emitter::Mesh("Platform")});
        return o;
    }
    static Vec3 PlatformCentre(const Box& box) {
        const float h = box.y1 - box.y0 <= 1.0f ? kPlatformThickness : box.y1 - box.y0;
        return {(box.x0 + box.x1) * 0.5f, box.y1 - h * 0.5f, 0.0f};
    }
    static ojson PingPongCurve(bool ease) {
        const float slope = ease ? 0.0f : 1.0f;
        return {{"m_Keys",
                 ojson::array({{{"time", 0}, {"value", 0}, {"inTangent", slope}, {"outTangent", slope}},
                               {{"time", 1}, {"value", 1}, {"inTangent", slope}, {"outTangent", slope}}})},
                {"m_PostWrapMode", "PingPong"}};
    }

    // m mover (dx,dy) SECONDS [ease] | p path (x,y) SECONDS ... [jump] | b balance DEGREES SECONDS |
    // r rotate DEGREES_PER_SECOND
    bool Mover(const std::string& kind) {
        const std::vector<std::string>& w = entry->words;
        const Leg* plane = nullptr;
        Box box{};
        if (!OneBox(entry->key, plane, box)) return false;
        const std::string id = em.NextId(plane->name, kind);
        Vec3 at = PlatformCentre(box);
        float x0 = box.x0, x1 = box.x1;
        ojson mover;
        if (kind == "mover") {
            float dx = 0, dy = 0, seconds = 0;
            if (w.size() < 3 || w.size() > 4 || !ToPair(w[1], dx, dy) || !ToFloat(w[2], seconds) ||
                !(seconds > 0) || (w.size() == 4 && w[3] != "ease")) {
                return Fail("expected: KEY mover (dx,dy) SECONDS [ease]");
            }
            const float length = std::sqrt(dx * dx + dy * dy);
            // From where it is drawn (curve 0) to the offset (curve 1) and back: its base is the middle.
            at = at + Vec3{dx * 0.5f, dy * 0.5f, 0.0f};
            mover = {{"type", "Mover"},
                     {"m_MovementSpeed", 1.0f / seconds},
                     {"m_MaxDistance", length * 0.5f},
                     {"m_Direction", Vec(dx, dy, 0)},
                     {"m_MoveCurve", PingPongCurve(w.size() == 4)},
                     {"b_startPosition", true}};
            x0 = std::min(x0, x0 + dx);
            x1 = std::max(x1, x1 + dx);
        } else if (kind == "path") {
            ojson nodes = ojson::array();
            bool jump = false;
            for (size_t i = 1; i < w.size(); ++i) {
                float x = 0, y = 0, seconds = 0;
                if (w[i] == "jump" && i + 1 == w.size()) {
                    jump = true;
                } else if (i + 1 < w.size() && ToPair(w[i], x, y) && ToFloat(w[i + 1], seconds) &&
                           seconds >= 0) {
                    nodes.push_back({{"m_Position", Vec(x, y, 0)}, {"m_Duration", seconds}});
                    x0 = std::min(x0, box.x0 + x);
                    x1 = std::max(x1, box.x1 + x);
                    ++i;
                } else {
                    return Fail("expected: KEY path (x,y) SECONDS (x,y) SECONDS ... [jump]");
                }
            }
            if (nodes.size() < 2) return Fail("a path needs at least two nodes");
            mover = {{"type", "RunnerDemoPathMover"}, {"m_Nodes", nodes}, {"m_ResetAfterLastNode", jump}};
        } else if (kind == "balance") {
            float degrees = 0, seconds = 0;
            if (w.size() != 3 || !ToFloat(w[1], degrees) || !ToFloat(w[2], seconds) || !(seconds > 0))
                return Fail("expected: KEY balance DEGREES SECONDS");
            // Level at the start: curve time 0.5 is the middle of the swing.
            mover = {{"type", "Balancer"},
                     {"m_MovementSpeed", 1.0f / seconds},
                     {"m_MaxAngle", degrees},
                     {"m_RotationCurve", PingPongCurve(true)},
                     {"m_Time", 0.5}};
        } else {
            float speed = 0;
            if (w.size() != 2 || !ToFloat(w[1], speed))
                return Fail("expected: KEY rotate DEGREES_PER_SECOND");
            mover = {{"type", "Rotator"}, {"m_MovementSpeed", speed}};
        }
        ojson o = Platform(*plane, box, id, at);
        o["components"].push_back(mover);
        em.Add(std::move(o));
        crossings.push_back({plane->name, x0, x1, "mover"});
        return true;
    }

    // A door behind the plane: two posts and a lintel round a glowing panel, standing on a_Y.
    void Door(const std::string& id, const std::string& parent, float a_X, float a_Y, float a_Width) {
        const ojson stone = {{"m_Surface", "Accent"}, {"m_EdgeLines", false}};
        const float half = a_Width * 0.5f;
        em.Add(Mesh(id + ".l", "DoorPost", parent, {a_X - half, a_Y + 1.6f, kPropDepth}, {0.3f, 3.2f, 0.3f},
                    stone));
        em.Add(Mesh(id + ".r", "DoorPost", parent, {a_X + half, a_Y + 1.6f, kPropDepth}, {0.3f, 3.2f, 0.3f},
                    stone));
        em.Add(Mesh(id + ".top", "DoorLintel", parent, {a_X, a_Y + 3.35f, kPropDepth},
                    {a_Width + 0.6f, 0.35f, 0.35f}, stone));
        em.Add(Mesh(
            id + ".glow", "DoorGlow", parent, {a_X, a_Y + 1.6f, kPropDepth + 0.1f},
            {a_Width - 0.3f, 3.2f, 0.05f},
            {{"m_Color", Color(0.62f, 0.42f, 0.95f, 0.45f)}, {"m_Emission", 0.9}, {"m_EdgeLines", false}}));
    }

    // p pad MODE to q [r...]: a teleporter pad carries the hero to each destination pad in its own plane,
    // over the gaps and steps between, powered or not (a switch powers it). The pad line itself is checked
    // and built with the props; a key that is not one cell is left to that check.
    void PadCrossings() {
        const std::vector<std::string>& w = entry->words;
        if (entry->key.size() != 1) return;
        const std::vector<Cell> from = CellsOf(entry->key[0]);
        if (from.size() != 1) return;
        bool after = false;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "to") {
                after = true;
                continue;
            }
            if (!after || w[i].size() != 1) continue;
            const std::vector<Cell> to = CellsOf(w[i][0]);
            if (to.size() != 1 || to[0].plane != from[0].plane) continue;
            const float x0 = static_cast<float>(std::min(from[0].x, to[0].x));
            const float x1 = static_cast<float>(std::max(from[0].x, to[0].x)) + 1.0f;
            crossings.push_back({from[0].plane->name, x0, x1, "pad"});
        }
    }

    // l launch g [height H] [time T] | t teleport g
    bool PlaneChange(const std::string& kind) {
        const std::vector<std::string>& w = entry->words;
        const Leg* plane = nullptr;
        Box box{};
        if (!OneBox(entry->key, plane, box)) return false;
        if (w.size() < 2) return Fail("expected: KEY " + kind + " GOAL ...");
        Cell goal;
        if (!OneCell(w[1], "a goal", goal)) return false;
        if (!SameLeg(*plane, *goal.plane))
            return Fail("the goal '" + w[1] + "' must lie in the same leg (its front or back rows)");
        float height = 4.0f, seconds = 1.0f;
        for (size_t i = 2; i < w.size(); ++i) {
            if (kind == "launch" && w[i] == "height" && i + 1 < w.size() && ToFloat(w[i + 1], height)) {
                ++i;
            } else if (kind == "launch" && w[i] == "time" && i + 1 < w.size() && ToFloat(w[i + 1], seconds) &&
                       seconds > 0) {
                ++i;
            } else {
                return Fail("unexpected \"" + w[i] + "\" in the " + kind + " line");
            }
        }
        const std::string parent = PlaneId(*plane);
        const std::string id = em.NextId(plane->name, kind);
        const std::string goalId = id + ".goal";
        const float h = std::max(box.y1 - box.y0, kRideMinTriggerHeight);
        const float cx = (box.x0 + box.x1) * 0.5f, width = box.x1 - box.x0;
        ojson volume =
            em.Object(id, kind == "launch" ? "PlaneLaunch" : "PlaneDoor", parent, cx, box.y0 + h * 0.5f, 0);
        em.Trigger(volume, width, h);
        // The hero lands at rest in the new plane.
        if (kind == "launch") {
            volume["components"] = ojson::array({{{"type", "PlaneLaunchTrigger"},
                                                  {"m_Goal", {{"ref", goalId}}},
                                                  {"m_Duration", seconds},
                                                  {"m_LaunchHeight", height},
                                                  {"m_ResetVelocityAfterLaunch", true}}});
        } else {
            volume["components"] = ojson::array({{{"type", "PlaneTeleportTrigger"},
                                                  {"m_Goal", {{"ref", goalId}}},
                                                  {"m_ResetVelocityAfterTeleport", true}}});
        }
        em.Add(std::move(volume));
        // The goal: where the hero's middle arrives, standing on the goal cell's floor.
        const Vec3 g{goal.x + 0.5f, goal.y + 1.0f, 0.0f};
        em.Add(em.Object(goalId, kind == "launch" ? "LaunchGoal" : "DoorGoal", PlaneId(*goal.plane), g.x, g.y,
                         0));
        if (kind == "launch") {
            const ojson glow = {
                {"m_Color", Color(1.0f, 0.62f, 0.18f)}, {"m_Emission", 0.8}, {"m_EdgeLines", false}};
            em.Add(Mesh(id + ".pad", "LaunchPad", parent, {cx, box.y0 + 0.1f, 0}, {width, 0.2f, 2.0f}, glow));
            em.Add(Mesh(goalId + ".pad", "LaunchPad", PlaneId(*goal.plane), {g.x, goal.y + 0.1f, 0},
                        {1.0f, 0.2f, 2.0f}, glow));
            // The arc the hero will fly, in the volume's leg frame (the goal's plane lies at its own depth).
            const Vec3 from{cx, box.y0 + 1.0f, 0.0f};
            const Vec3 to{g.x, g.y, PlaneZ(*goal.plane) - PlaneZ(*plane)};
            ojson points = ojson::array();
            for (int i = 0; i < kArcSamples; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(kArcSamples - 1);
                const Vec3 p = from + (to - from) * t + Vec3{0, height * std::sin(t * 3.1415927f), 0};
                points.push_back(Vec(p.x, p.y, p.z));
            }
            ojson arc = em.Object(id + ".arc", "LaunchArc", parent, 0, 0, 0);
            arc["components"] = ojson::array({{{"type", "LineRenderer"},
                                               {"m_UseWorldSpace", false},
                                               {"m_Positions", points},
                                               {"m_Width", 0.05},
                                               {"m_Color", Color(1.0f, 0.8f, 0.35f, 0.55f)}}});
            em.Add(std::move(arc));
        } else {
            Door(id + ".door", parent, cx, box.y0, width + 0.6f);
            Door(goalId + ".door", PlaneId(*goal.plane), g.x, static_cast<float>(goal.y), 1.6f);
        }
        crossings.push_back({plane->name, std::min(box.x0, g.x), std::max(box.x1, g.x), kind});
        return true;
    }
};

// A ride whose span comes this near a step's face takes the hero up it.
constexpr float kRideNearFace = 2.0f;

// The rides, movers and plane changes of the objects list (other kinds belong to others); then every gap
// one of them crosses, and every step beside one, counts as in reach.
bool EmitRides(const LevelSource& level, const std::vector<Leg>& planes, Emitter& em, std::vector<Gap>& gaps,
               std::vector<Gap>& steps, std::string& error) {
    RideObjects rides{level, planes, em, error, nullptr, {}};
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty()) continue;
        rides.entry = &e;
        const std::string& kind = e.words[0];
        bool ok = true;
        if (kind == "rope") {
            ok = rides.Rope();
        } else if (kind == "mover" || kind == "path" || kind == "balance" || kind == "rotate") {
            ok = rides.Mover(kind);
        } else if (kind == "launch" || kind == "teleport") {
            ok = rides.PlaneChange(kind);
        } else if (kind == "pad") {
            rides.PadCrossings();
        }
        if (!ok) return false;
    }
    for (Gap& g : gaps) {
        const float from = static_cast<float>(g.fromColumn + 1),
                    to = static_cast<float>(g.fromColumn + g.width);
        for (const RideObjects::Crossing& c : rides.crossings) {
            if (c.plane == g.leg && c.x0 < to && c.x1 > from) {
                g.bridgedBy = c.kind;
                g.withinReach = true;
                break;
            }
        }
    }
    // A step with a ride at its face (a lift up it, a rope over it).
    for (Gap& s : steps) {
        const float face = static_cast<float>(s.fromColumn + 1);
        for (const RideObjects::Crossing& c : rides.crossings) {
            if (s.bridgedBy.empty() && c.plane == s.leg && c.x0 < face + kRideNearFace &&
                c.x1 > face - kRideNearFace) {
                s.bridgedBy = c.kind;
                s.withinReach = true;
            }
        }
    }
    return true;
}

// A pit (a run of columns with no ground in the bottom row) shows a dark back wall down from the lower of its
// rims, so that it reads as a drop to death and not as a view of the fields beyond. Visual only.
void EmitChasms(Emitter& em, const std::string& legId, const std::string& leg,
                const std::vector<std::string>& rows, bool underCeilings) {
    if (rows.empty()) return;
    const std::string& bottom = rows.back();
    // Under a hall's ceiling the rim is the floor beside the pit, not the ceiling's top.
    std::vector<int> ceilings;
    const std::vector<int> tops = underCeilings ? TopsUnderCeilings(rows, ceilings) : GroundTops(rows);
    const int width = static_cast<int>(tops.size());
    // Water on the bottom row is a pool with a floor, not a pit.
    const auto open = [&](int x) {
        if (x >= static_cast<int>(bottom.size())) return true;
        const char c = bottom[static_cast<size_t>(x)];
        return !IsGround(c) && c != '~';
    };
    for (int x = 0; x < width;) {
        if (!open(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < width && open(end)) ++end;
        if (x > 0 && end < width) {
            const float rim = static_cast<float>(
                std::min(tops[static_cast<size_t>(x - 1)], tops[static_cast<size_t>(end)]));
            const float x0 = static_cast<float>(x), x1 = static_cast<float>(end);
            ojson wall = em.Object(em.NextId(leg, "chasm"), "Chasm", legId, (x0 + x1) * 0.5f,
                                   (rim - kEarthDepth) * 0.5f, kSlabDepth * 0.5f - 0.25f);
            wall["scale"] = Vec(x1 - x0, rim + kEarthDepth, 0.5f);
            wall["components"] = ojson::array(
                {{{"type", "MeshRenderer"}, {"m_Color", {0.09, 0.07, 0.07, 1.0}}, {"m_EdgeLines", false}}});
            em.Add(std::move(wall));
        }
        x = end;
    }
}

// Before the first column: ground as high as the first column's, closed by a wall, so that the level opens
// on land rather than a cliff into the sky, and running back from the start meets a wall, not a fall.
constexpr float kLeadInLength = 40.0f;

void EmitLeadIn(Emitter& em, const std::string& legId, const std::string& leg,
                const std::vector<std::string>& rows) {
    const std::vector<int> tops = GroundTops(rows);
    if (tops.empty() || tops.front() <= 0) return;
    const float top = static_cast<float>(tops.front());
    em.Solid(legId, leg, {-kLeadInLength, 0.0f, 0.0f, top}, "Ground", "leadin");
    em.Earth(legId, leg, {-kLeadInLength, 0.0f, 0.0f, top});
    em.Solid(legId, leg, {-kLeadInLength - 2.0f, 0.0f, -kLeadInLength, top + kRunOutWallHeight}, "EndWall",
             "leadin");
    em.Earth(legId, leg, {-kLeadInLength - 2.0f, 0.0f, -kLeadInLength, top});
    em.extent = std::max(em.extent, kLeadInLength + 2.0f + static_cast<float>(tops.size()));
}

// ---- what a level teaches: unlock shrines and signs ------------------------------------------------

// A shrine's trigger reaches this high above its floor, like the finish line, so no jump passes over it.
constexpr float kShrineCatchHeight = kFinishCatchHeight;

// `KEY shrine NAME... [say "TEXT"]`: the hero reaching the key's cell unlocks the named modules (each must be
// one the lock line locks); a lamp over a stone lights with a chime and sparks, and the text stands over it.
bool EmitShrine(const LevelSource& level, RideObjects& cells, Emitter& em) {
    const ObjectEntry& e = *cells.entry;
    RideObjects::Cell at;
    if (!cells.OneCell(e.key, "a shrine", at)) return false;
    std::vector<std::string> names;
    std::string text;
    for (size_t i = 1; i < e.words.size(); ++i) {
        if (e.words[i] == "say") {
            if (i + 2 != e.words.size()) return cells.Fail("expected: KEY shrine NAME... [say \"TEXT\"]");
            text = e.words[i + 1];
            break;
        }
        if (std::find(level.locks.begin(), level.locks.end(), e.words[i]) == level.locks.end())
            return cells.Fail("the shrine unlocks " + e.words[i] + ", which the lock line does not lock");
        names.push_back(e.words[i]);
    }
    if (names.empty()) return cells.Fail("a shrine unlocks at least one ability: KEY shrine NAME...");
    const std::string parent = RideObjects::PlaneId(*at.plane);
    const std::string id = em.NextId(at.plane->name, "shrine");
    const float x = static_cast<float>(at.x) + 0.5f, y = static_cast<float>(at.y);
    ojson items = ojson::array();
    for (const std::string& n : names) items.push_back({{"m_AbilityName", n}, {"m_Lock", false}});
    ojson volume = em.Object(id, "Shrine", parent, x, y + kShrineCatchHeight * 0.5f, 0);
    em.Trigger(volume, 1.0f, kShrineCatchHeight);
    // The lamp first: the unlock switches its own object off once it has fired.
    volume["components"] =
        ojson::array({{{"type", "CheckpointLamp"},
                       {"m_Lamp", {{"ref", id + ".orb"}, {"component", "MeshRenderer"}}},
                       {"m_LitColor", RideObjects::Color(0.55f, 0.95f, 1.0f)},
                       {"m_Sparks", {{"ref", id + ".sparks"}, {"component", "ParticleSystem"}}},
                       {"m_Chime", {{"ref", id + ".stone"}, {"component", "AudioSource"}}}},
                      {{"type", "AbilityUnlockTrigger"},
                       {"m_List", {{"m_List", items}}},
                       {"m_DisableAfterTriggering", true}}});
    em.Add(std::move(volume));
    ojson stone = cells.Mesh(id + ".stone", "ShrineStone", parent, {x, y + 0.6f, kPropDepth},
                             {1.2f, 1.2f, 1.0f}, {{"m_Surface", "Accent"}, {"m_EdgeLines", false}});
    stone["components"].push_back({{"type", "AudioSource"}, {"m_Clip", "Collect"}});
    em.Add(std::move(stone));
    em.Add(cells.Mesh(id + ".orb", "ShrineOrb", parent, {x, y + 1.9f, kPropDepth}, {0.7f, 0.7f, 0.7f},
                      {{"m_Shape", "Sphere"}, {"m_Color", RideObjects::Color(0.3f, 0.42f, 0.5f)}}));
    ojson sparks = em.Object(id + ".sparks", "ShrineSparks", parent, x, y + 1.9f, kPropDepth - 0.5f);
    sparks["components"] = ojson::array({{{"type", "ParticleSystem"},
                                          {"m_PlayOnAwake", false},
                                          {"m_Looping", false},
                                          {"m_Duration", 0.1},
                                          {"m_EmissionRate", 0},
                                          {"m_Burst", 40},
                                          {"m_Lifetime", 1.2},
                                          {"m_StartSpeed", 4.5},
                                          {"m_ConeAngle", 80},
                                          {"m_Gravity", 2},
                                          {"m_StartSize", 0.25},
                                          {"m_EndSize", 0.05},
                                          {"m_StartColor", {0.6, 0.95, 1.0, 1.0}},
                                          {"m_EndColor", {0.4, 0.7, 1.0, 0.0}},
                                          {"m_Additive", true}}});
    em.Add(std::move(sparks));
    if (!text.empty()) {
        ojson label = em.Object(id + ".text", "ShrineText", parent, x, y + 3.4f, kPropDepth);
        label["components"] = ojson::array(
            {{{"type", "TextLabel"}, {"m_Text", text}, {"m_Size", 0.8}, {"m_Color", {1.0, 1.0, 1.0, 0.95}}}});
        em.Add(std::move(label));
    }
    return true;
}

// `KEY sign "TEXT"`: the text, standing behind the path at the key's cell.
bool EmitSign(RideObjects& cells, Emitter& em) {
    const ObjectEntry& e = *cells.entry;
    RideObjects::Cell at;
    if (!cells.OneCell(e.key, "a sign", at)) return false;
    if (e.words.size() != 2) return cells.Fail("expected: KEY sign \"TEXT\"");
    ojson label = em.Object(em.NextId(at.plane->name, "sign"), "Sign", RideObjects::PlaneId(*at.plane),
                            static_cast<float>(at.x) + 0.5f, static_cast<float>(at.y) + 0.5f, kPropDepth);
    label["components"] = ojson::array({{{"type", "TextLabel"},
                                         {"m_Text", e.words[1]},
                                         {"m_Size", 0.8},
                                         {"m_Color", {1.0, 1.0, 1.0, 0.9}}}});
    em.Add(std::move(label));
    return true;
}

// The module names of a shrine or relock line, up to its `say`.
std::vector<std::string> TriggerNames(const ObjectEntry& e) {
    std::vector<std::string> names;
    for (size_t i = 1; i < e.words.size() && e.words[i] != "say"; ++i) names.push_back(e.words[i]);
    return names;
}

// `KEY relock NAME... [say "TEXT"]`: where a zone ends. The hero reaching the key's cell, at any height,
// locks the named modules again (each one a shrine of the level unlocks); a dark stone behind the path
// marks the place, with the text over it.
bool EmitRelock(const LevelSource& level, RideObjects& cells, Emitter& em) {
    const ObjectEntry& e = *cells.entry;
    RideObjects::Cell at;
    if (!cells.OneCell(e.key, "a relock", at)) return false;
    const std::vector<std::string> names = TriggerNames(e);
    if (names.empty()) return cells.Fail("a relock locks at least one ability: KEY relock NAME...");
    const size_t say = std::find(e.words.begin(), e.words.end(), "say") - e.words.begin();
    if (say < e.words.size() && say + 2 != e.words.size())
        return cells.Fail("expected: KEY relock NAME... [say \"TEXT\"]");
    for (const std::string& n : names) {
        bool shrined = false;
        for (const ObjectEntry& o : level.objects) {
            if (o.words.empty() || o.words[0] != "shrine") continue;
            const std::vector<std::string> unlocked = TriggerNames(o);
            shrined = shrined || std::find(unlocked.begin(), unlocked.end(), n) != unlocked.end();
        }
        if (!shrined) return cells.Fail("the relock locks " + n + ", which no shrine of the level unlocks");
    }
    const std::string parent = RideObjects::PlaneId(*at.plane);
    const std::string id = em.NextId(at.plane->name, "relock");
    const float x = static_cast<float>(at.x) + 0.5f, y = static_cast<float>(at.y);
    ojson items = ojson::array();
    for (const std::string& n : names) items.push_back({{"m_AbilityName", n}, {"m_Lock", true}});
    ojson volume = em.Object(id, "ZoneEnd", parent, x, y + kShrineCatchHeight * 0.5f, 0);
    em.Trigger(volume, 1.0f, kShrineCatchHeight);
    volume["components"] = ojson::array({{{"type", "AbilityUnlockTrigger"},
                                          {"m_List", {{"m_List", items}}},
                                          {"m_DisableAfterTriggering", true}}});
    em.Add(std::move(volume));
    em.Add(cells.Mesh(id + ".stone", "ZoneEndStone", parent, {x, y + 0.45f, kPropDepth}, {1.0f, 0.9f, 1.0f},
                      {{"m_Surface", "Accent"},
                       {"m_Color", RideObjects::Color(0.45f, 0.42f, 0.4f)},
                       {"m_EdgeLines", false}}));
    if (say < e.words.size()) {
        ojson label = em.Object(id + ".text", "ZoneEndText", parent, x, y + 2.4f, kPropDepth);
        label["components"] = ojson::array({{{"type", "TextLabel"},
                                             {"m_Text", e.words[say + 1]},
                                             {"m_Size", 0.8},
                                             {"m_Color", {1.0, 1.0, 1.0, 0.9}}}});
        em.Add(std::move(label));
    }
    return true;
}

// The shrines, zone ends and signs of the objects list (other kinds belong to others).
bool EmitTeaching(const LevelSource& level, const std::vector<Leg>& planes, Emitter& em, std::string& error) {
    RideObjects cells{level, planes, em, error, nullptr, {}};
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty()) continue;
        cells.entry = &e;
        if (e.words[0] == "shrine" && !EmitShrine(level, cells, em)) return false;
        if (e.words[0] == "relock" && !EmitRelock(level, cells, em)) return false;
        if (e.words[0] == "sign" && !EmitSign(cells, em)) return false;
    }
    return true;
}

// What the lock line locks, and where on the way the shrines unlock and the zone ends lock again. Called
// once the objects were emitted, so every key marks one cell.
AbilityPlan PlanAbilities(const LevelSource& level, const std::vector<Leg>& planes, Emitter& em) {
    AbilityPlan plan;
    plan.locked = level.locks;
    std::string unused;
    RideObjects cells{level, planes, em, unused, nullptr, {}};
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty() || (e.words[0] != "shrine" && e.words[0] != "relock")) continue;
        cells.entry = &e;
        RideObjects::Cell at;
        if (!cells.OneCell(e.key, "a shrine", at)) continue;
        const int plane = static_cast<int>(at.plane - planes.data());
        for (const std::string& n : TriggerNames(e))
            plan.changes.push_back({plane, at.x, n, e.words[0] == "relock"});
    }
    std::stable_sort(plan.changes.begin(), plan.changes.end(),
                     [](const AbilityChange& a, const AbilityChange& b) {
                         return a.plane != b.plane ? a.plane < b.plane : a.column < b.column;
                     });
    return plan;
}

// ---- scenery: what stands behind the path and is never touched --------------------------------------

// Trunks stand behind the slabs' back faces (the slabs reach kSlabDepth / 2 behind the plane), so the
// ground and canopies they meet hide their ends.
constexpr float kTrunkDepth = kSlabDepth * 0.5f + 0.9f;
constexpr float kTrunkWidth = 1.4f;

// Whether a cell holds something a trunk grows out of or up to.
bool HoldsTrunk(char c) { return IsSolid(c) || c == '=' || c == '-'; }

// `KEY trunk`: every cell of KEY is a tree trunk behind the path, from the ground under it (or from below
// the screen, over a pit) up to the first solid, plank or beam over it (or up to the cell). It has no
// collider: canopies drawn in the grid read as held up by something.
bool EmitTrunks(RideObjects& cells, Emitter& em) {
    const ObjectEntry& e = *cells.entry;
    if (e.key.size() != 1) return cells.Fail("\"" + e.key + "\" is not a grid letter");
    if (e.words.size() != 1) return cells.Fail("expected: KEY trunk");
    const std::vector<RideObjects::Cell> at = cells.CellsOf(e.key[0]);
    if (at.empty()) return cells.Fail("'" + e.key + "' is not in the grid");
    for (const RideObjects::Cell& c : at) {
        const std::vector<std::string>& rows = c.plane->rows;
        const int h = static_cast<int>(rows.size());
        int bottom = c.y;
        while (bottom > 0 && !HoldsTrunk(CellAt(rows, c.x, bottom - 1))) --bottom;
        int top = c.y + 1;
        while (top < h && !HoldsTrunk(CellAt(rows, c.x, top))) ++top;
        // A plank is a board at the top of its cell, a beam fills the bottom half of its cell.
        float y1 = static_cast<float>(top);
        if (top >= h)
            y1 = static_cast<float>(c.y + 1);
        else if (CellAt(rows, c.x, top) == '=')
            y1 += 1.0f - kPlankThickness;
        const float y0 = bottom > 0 ? static_cast<float>(bottom) : -kEarthDepth;
        em.Add(cells.Mesh(em.NextId(c.plane->name, "trunk"), "Trunk", RideObjects::PlaneId(*c.plane),
                          {c.x + 0.5f, (y0 + y1) * 0.5f, kTrunkDepth}, {kTrunkWidth, y1 - y0, kTrunkWidth},
                          {{"m_Surface", "Wall"},
                           {"m_Color", RideObjects::Color(0.8f, 0.72f, 0.66f)},
                           {"m_EdgeLines", false}}));
    }
    return true;
}

// The scenery of the objects list (other kinds belong to others).
bool EmitScenery(const LevelSource& level, const std::vector<Leg>& planes, Emitter& em, std::string& error) {
    RideObjects cells{level, planes, em, error, nullptr, {}};
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty()) continue;
        cells.entry = &e;
        if (e.words[0] == "trunk" && !EmitTrunks(cells, em)) return false;
    }
    return true;
}

// `KEY tree` (a prop a collectible fells): the trunk falls to the right about the foot of its right side and
// lies across the columns after it, as long as it is tall. A gap it lies across is crossed on the trunk.
void BridgeGapsByFallenTrees(const LevelSource& level, std::vector<Gap>& gaps) {
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty() || e.words[0] != "tree" || e.key.size() != 1) continue;
        for (const Leg& leg : level.legs) {
            const int h = static_cast<int>(leg.rows.size());
            int right = -1, bottom = h, top = -1;
            for (int y = 0; y < h; ++y) {
                const std::string& row = leg.rows[static_cast<size_t>(h - 1 - y)];
                for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                    if (row[static_cast<size_t>(x)] != e.key[0]) continue;
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
            }
            if (right < 0) continue;
            const int reach = right + (top - bottom + 1);
            for (Gap& g : gaps) {
                if (g.leg != leg.name || !g.bridgedBy.empty()) continue;
                if (g.fromColumn >= right && g.fromColumn + g.width <= reach) {
                    g.bridgedBy = "tree";
                    g.withinReach = true;
                }
            }
        }
    }
}

}  // namespace

std::optional<Expansion> ExpandLevel(const LevelSource& level, std::string& error) {
    Emitter em(level);
    Expansion out;
    ojson world;
    world["id"] = "World";
    world["name"] = "World";
    world["position"] = Vec(0, 0, 0);
    world["components"] = ojson::array({{{"type", "WorldTurner"}}});
    em.Add(world);

    bool haveStart = false, haveFinish = false;
    const Leg* finishLeg = nullptr;
    float finishY = 0.0f;
    int checkpoints = 0;
    float startX = 0, startY = 0;
    std::map<std::string, const Leg*> legs;
    for (const Leg& leg : level.legs) legs[leg.name] = &leg;
    const std::vector<Leg> planes = WithBackPlanes(level.legs);

    for (const Leg& leg : planes) {
        const std::string legId = "leg." + leg.name;
        ojson lo;
        lo["id"] = legId;
        lo["name"] = "Leg_" + leg.name;
        if (!leg.backOf.empty()) {
            // A leg's back plane, behind its front rows.
            lo["parent"] = "leg." + leg.backOf;
            lo["position"] = Vec(0, 0, *level.backDepth);
        } else {
            lo["parent"] = leg.parent.empty() ? std::string("World") : "leg." + leg.parent;
            lo["position"] = Vec(static_cast<float>(leg.cornerColumn), 0, 0);
            lo["rotation"] = Vec(0, leg.turnDegrees, 0);
        }
        em.Add(lo);

        if (!leg.parent.empty()) {
            // The corner and its trigger live in the parent's frame, two cells ahead of the corner.
            const Leg& parent = *legs[leg.parent];
            const float h = static_cast<float>(parent.rows.size());
            ojson corner = em.Object(leg.name + ".corner", "TurnPoint_" + leg.name, "leg." + leg.parent,
                                     static_cast<float>(leg.cornerColumn), 2.0f, 0.0f);
            if (leg.startsInactive) corner["active"] = false;
            corner["components"] = ojson::array({{{"type", "WorldTurnPoint"},
                                                  {"m_RotationDuration", leg.turnTime},
                                                  {"m_LeftAngle", 180.0f},
                                                  {"m_RightAngle", leg.turnDegrees}}});
            em.Add(corner);
            ojson trig = em.Object(leg.name + ".turn", "TurnTrigger_" + leg.name, "leg." + leg.parent,
                                   static_cast<float>(leg.cornerColumn) - 1.5f, h * 0.5f, 0.0f);
            trig["tag"] = "wtp";
            em.Trigger(trig, 1.0f, h);
            trig["components"] = ojson::array(
                {{{"type", "WorldTurnTrigger"},
                  {"m_ActualTurnPoint", {{"ref", leg.name + ".corner"}, {"component", "WorldTurnPoint"}}}}});
            em.Add(trig);
            // Fill the corner square where the two slabs meet, up to the parent's ground before the corner.
            const std::vector<int> parentTops = GroundTops(parent.rows);
            const int at = std::clamp(leg.cornerColumn - 1, 0, static_cast<int>(parentTops.size()) - 1);
            const int fillTop = parentTops[static_cast<size_t>(at)];
            if (fillTop > 0) {
                const Box fill{static_cast<float>(leg.cornerColumn) - 2.0f, 0.0f,
                               static_cast<float>(leg.cornerColumn) + 2.0f, static_cast<float>(fillTop)};
                em.Solid("leg." + leg.parent, leg.parent, fill, "CornerFill", "corner");
                em.Earth("leg." + leg.parent, leg.parent, fill);
            }
        }

        for (const Box& b : MergeCells(leg.rows, '#')) {
            em.Solid(legId, leg.name, b, "Ground", "solid");
            em.objects.back()["components"] = GroundRenderers(leg.rows, b);
            const std::vector<int> passages = LowPassagesUnder(leg.rows, b);
            if (std::any_of(passages.begin(), passages.end(), [](int h) { return h > 0; })) {
                CutAwayFront(em.objects.back());
                EmitBurrowBacks(em, legId, leg.name, b, passages);
            }
            em.Earth(legId, leg.name, b);
        }
        for (const Box& b : MergeCells(leg.rows, '-'))
            em.Solid(legId, leg.name, {b.x0, b.y0, b.x1, b.y0 + 0.5f}, "Beam", "beam");
        EmitClimbablesAndWater(em, legId, leg);

        const int h = static_cast<int>(leg.rows.size());
        for (int r = 0; r < h; ++r) {
            const std::string& row = leg.rows[static_cast<size_t>(r)];
            const float y = static_cast<float>(h - 1 - r);
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                const char ch = row[static_cast<size_t>(c)];
                const float x = static_cast<float>(c);
                switch (ch) {
                    case '/':
                    case '\\': {
                        // A 45-degree plank, 1/sqrt(2) thick, whose top face runs along the cell's diagonal.
                        const float t = 0.70710678f;
                        const float cx = ch == '/' ? x + 0.75f : x + 0.25f;
                        ojson o = em.Object(em.NextId(leg.name, "ramp"), "Ramp", legId, cx, y + 0.25f, 0);
                        o["rotation"] = Vec(0, 0, ch == '/' ? 45.0f : -45.0f);
                        o["scale"] = Vec(1.4142f + 0.02f, t, kSlabDepth);
                        o["colliders"] = ojson::array({{{"shape", "box"}}});
                        o["components"] = ojson::array({Emitter::Mesh("Ground")});
                        em.Add(std::move(o));
                        break;
                    }
                    case '^':
                        EmitNeedle(em, legId, leg.name, x, y);
                        break;
                    case 'x':
                        EmitCutter(em, legId, leg.name, x, y, GroundTops(leg.rows)[static_cast<size_t>(c)]);
                        break;
                    case 'S':
                        if (haveStart) {
                            error = level.file + ": more than one start S";
                            return std::nullopt;
                        }
                        if (!leg.parent.empty() || !leg.backOf.empty()) {
                            error = level.file + ": the start S must be in the first leg's front rows";
                            return std::nullopt;
                        }
                        haveStart = true;
                        startX = x + 0.5f;
                        // The centre of the hero standing in the cell (3 units tall with his balloon).
                        startY = y + (level.hover ? kHoverHalfHeight : 1.0f);
                        break;
                    case 'C':
                        EmitCheckpoint(em, legId, leg.name, ++checkpoints, x, y);
                        break;
                    case 'F': {
                        if (haveFinish) {
                            error = level.file + ": more than one finish F";
                            return std::nullopt;
                        }
                        haveFinish = true;
                        finishLeg = &leg;
                        finishY = y;
                        EmitFinish(em, legId, x, y);
                        break;
                    }
                    default:
                        break;
                }
            }
        }

        EmitChasms(em, legId, leg.name, leg.rows, StepsChecked(level.world));
        // The gaps and steps in the walkable surface; what gets the hero over them is judged once the
        // rides and the shrines are known.
        // World 3's halls: the way under a ceiling is the floor beneath it.
        std::vector<int> ceilings;
        const std::vector<int> tops =
            StepsChecked(level.world) ? TopsUnderCeilings(leg.rows, ceilings) : GroundTops(leg.rows);
        const size_t firstGap = out.gaps.size(), firstStep = out.steps.size();
        ReportGapsAndSteps(level, leg, tops, out.gaps, out.steps);
        MarkHeadroom(tops, ceilings, out.gaps, firstGap);
        JoinSwimsUnderRocks(leg, out.gaps, firstGap, tops);
        BridgeGaps(leg, out.gaps, firstGap, tops);
        BridgeSteps(leg, tops, out.steps, firstStep);
        BridgeStepsByPassages(level, leg, tops, out.steps, firstStep);
        for (auto [jumps, first] : {std::pair{&out.gaps, firstGap}, {&out.steps, firstStep}}) {
            FindFacingWalls(leg, tops, *jumps, first);
            FindLandingFaces(leg, tops, *jumps, first);
        }
        // How far from the origin the leg can reach: each corner on the way to it places it further out
        // (a back plane lies behind its front leg), so the fall volume is sized by the whole chain.
        float offset = 0.0f;
        const Leg* front = &leg;
        if (!leg.backOf.empty()) {
            offset += std::fabs(*level.backDepth);
            front = legs[leg.backOf];
        }
        for (const Leg* l = front; l; l = l->parent.empty() ? nullptr : legs[l->parent])
            offset += std::fabs(static_cast<float>(l->cornerColumn));
        em.extent = std::max(em.extent, static_cast<float>(tops.size()) + offset + kRunOutLength + 2.0f);
    }
    if (!haveStart || !haveFinish) {
        error = level.file + (haveStart ? ": the level has no finish F" : ": the level has no start S");
        return std::nullopt;
    }
    EmitRunOut(em, "leg." + finishLeg->name, finishLeg->name, finishLeg->rows, finishY);
    if (!CheckObjectKinds(level, error) || !EmitRides(level, planes, em, out.gaps, out.steps, error))
        return std::nullopt;
    if (!EmitTeaching(level, planes, em, error)) return std::nullopt;
    EmitLeadIn(em, "leg." + level.legs.front().name, level.legs.front().name, level.legs.front().rows);
    EmitterSink props(em);
    if (!EmitProps(level, props, error)) return std::nullopt;
    std::vector<std::string> planeNames;
    for (const Leg& p : planes) planeNames.push_back(p.name);
    BridgeGapsByFallenTrees(level, out.gaps);
    out.teaching = JudgeReach(level, PlanAbilities(level, planes, em), planeNames, out.gaps, out.steps);
    if (!EmitScenery(level, planes, em, error)) return std::nullopt;

    // One fall volume under everything, turning with the world.
    const float span = 2.0f * em.extent + 80.0f;
    ojson fall = em.Object("respawn", "FallZone", "World", 0, -kFallDepthBelow, 0);
    fall["scale"] = Vec(span, 1.0f, span);
    fall["colliders"] = ojson::array({{{"shape", "box"}, {"isTrigger", true}}});
    fall["components"] = ojson::array({{{"type", "RespawnPlayer"},
                                        {"Player", {{"ref", "hero"}}},
                                        {"continuePanel", {{"ref", "skeleton/continue/Panel"}}},
                                        {"currentSpawnpoint", {{"ref", "spawnpoint"}}}}});
    em.Add(fall);

    ojson spawn = em.Object("spawnpoint", "SpawnPoint", "", startX, startY, 0);
    em.Add(spawn);
    ojson hero;
    hero["id"] = "hero";
    hero["template"] = level.hover ? "hover_hero" : "hero";
    hero["position"] = Vec(startX, startY, 0);
    // Test courses may show the running module's name over the hero.
    if (level.moduleLabel)
        hero["overrides"] = ojson::array({{{"type", "MovementStateText"}, {"enabled", true}}});
    em.Add(hero);
    if (level.autoRun) {
        // The hero runs by himself from the start; the on-screen controls see this and show the runner's.
        ojson runner = em.Object("autorun", "AutoRunner", "", 0, 0, 0);
        runner["components"] =
            ojson::array({{{"type", "AutoRunnerInputOverride"},
                           {"m_PlayerInput", {{"ref", "hero"}, {"component", "PlayerInput"}}},
                           {"m_InputOverrideName", "Move"},
                           {"m_Direction", ojson::array({level.autoRunX, level.autoRunY})}}});
        em.Add(runner);
    }
    if (!level.locks.empty()) {
        // Abilities not yet taught are locked when the level starts.
        ojson items = ojson::array();
        for (const std::string& name : level.locks)
            items.push_back({{"m_AbilityName", name}, {"m_Lock", true}});
        ojson locks = em.Object("locks", "AbilityLocks", "", 0, 0, 0);
        locks["components"] = ojson::array(
            {{{"type", "LevelStartAbilityLock"},
              {"m_List", {{"m_List", items}}},
              {"m_Character", {{"ref", "hero"}, {"component", "GroundedCharacterController"}}}}});
        em.Add(locks);
    }
    ojson skeleton;
    skeleton["id"] = "skeleton";
    skeleton["template"] = "level_skeleton";
    em.Add(skeleton);

    char levelName[16];
    std::snprintf(levelName, sizeof levelName, "level%02d", level.number);
    const std::string sceneName = level.course.empty() ? std::string(levelName) : "course_" + level.course;
    std::ostringstream s;
    s << "{\"name\": \"" << sceneName << "\", \"objects\": [\n";
    for (size_t i = 0; i < em.objects.size(); ++i)
        s << " " << em.objects[i].dump() << (i + 1 < em.objects.size() ? ",\n" : "\n");
    s << "]}\n";
    out.sceneJson = s.str();
    out.warnings = std::move(em.warnings);
    for (const Gap& g : out.gaps) {
        if (!g.withinReach && g.bridgedBy == "water") {
            out.warnings.push_back("leg " + g.leg + ": the bank after the water at column " +
                                   std::to_string(g.fromColumn + g.width + 1) +
                                   " is higher above the surface than a swimmer climbs out");
        } else if (!g.withinReach) {
            out.warnings.push_back("leg " + g.leg + ": gap of " + std::to_string(g.width) + " after column " +
                                   std::to_string(g.fromColumn) + " (rise " + std::to_string(g.deltaHeight) +
                                   ") is beyond the moves unlocked there in world " +
                                   std::to_string(level.world));
        }
    }
    for (const Gap& st : out.steps) {
        if (!st.withinReach && StepsChecked(level.world))
            out.warnings.push_back("leg " + st.leg + ": step of " + std::to_string(st.deltaHeight) +
                                   " after column " + std::to_string(st.fromColumn) +
                                   " is beyond the moves unlocked there in world " +
                                   std::to_string(level.world));
    }
    for (const TeachingCheck& t : out.teaching) {
        if (t.gateable && t.gates == 0)
            out.warnings.push_back("no gap on the way needs " + t.move +
                                   ": the older moves get everywhere it is taught for");
    }
    return out;
}

}  // namespace velmar::levels
