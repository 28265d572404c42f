/*
 * Turns a level's text grid and its objects list into JSON scene objects (doors, spikes, fires,
 * gates, pads, enemies, collectibles) and hands them to a sink. Cells that are props by themselves
 * come first, then the entries that declare a letter, and last the entries that point at those
 * letters, so a line may name something listed further down. References between objects are plain
 * id strings built by one pattern, letter, dot, kind, which both the emitting and the referring
 * side have to follow. Input errors stop the run at the first one, with a message carrying the
 * file and, where known, the line.
 */
#include "levelc/level_props.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace velmar::levels {
namespace {

using ojson = nlohmann::ordered_json;

// Depth in z of the solid and trigger boxes here, centred on the play plane: they reach 2 units to
// each side of it.
constexpr float kSlabDepth = 4.0f;
// Behind the play plane, so the hero passes in front of braziers and switch posts.
constexpr float kPropDepth = 1.5f;
// Half a cell: the leaf hangs from the top of its row and leaves the lower half of the cell empty.
constexpr float kDoorThickness = 0.5f;
// The door's volume that notices the hero stands this high on it.
constexpr float kDoorVolumeHeight = 2.0f;
// Must stay below kSpikeSink: with 0.7 and 0.95 the sunk tips end 0.25 under the floor.
constexpr float kSpikeHeight = 0.7f;
// Sunk, the spikes' tips stay this far under the floor, so a hero standing over them is not touched.
constexpr float kSpikeSink = 0.95f;
constexpr float kSpikeSpacing = 0.5f;
// Wider than the pad's single cell, so the trigger reaches 0.3 into the cell on either side.
constexpr float kPadWidth = 1.6f;
constexpr float kPadVolumeHeight = 2.0f;
// A collectible floats at the hero's middle above its cell's floor.
constexpr float kCollectibleHeight = 1.0f;
// Used when an enemy line leaves out its speed; the two flicker defaults below do the same for a
// light line.
constexpr float kDefaultPatrolSpeed = 0.5f;
constexpr float kDefaultFlickerScale = 2.0f;
constexpr float kDefaultFlickerSpeed = 8.0f;

// Rounds to four decimals, so leftovers of float arithmetic do not reach the generated text:
// 1.23456 is written from 1.2346. Positions, sizes and offsets all go through here.
ojson Vec(float x, float y, float z) {
    auto r = [](float v) { return std::round(v * 10000.0f) / 10000.0f; };
    return ojson::array({r(x), r(y), r(z)});
}
ojson Rgba(float r, float g, float b, float a = 1.0f) { return ojson::array({r, g, b, a}); }
// The target is named by id only and is not looked up here, so callers check that the letter
// exists before they build a reference. The second form picks one component of the target instead
// of the whole object.
ojson Ref(const std::string& id) { return {{"ref", id}}; }
ojson Ref(const std::string& id, const char* component) { return {{"ref", id}, {"component", component}}; }

// Accepts a number only if it uses up the whole string: "+4" and "-1.5" pass, while "4x", "",
// "inf" and "nan" fail. `out` is overwritten even on failure, so a caller must not go on using its
// default after a false.
bool ToFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

struct V3 {
    float x, y, z;
};

// Offset and size are relative to the object that carries the component. The emission key is
// written only when above 0; otherwise it is left out of the output.
ojson Mesh(V3 offset, V3 size, ojson color, float emission = 0.0f) {
    ojson m = {{"type", "MeshRenderer"},
               {"m_Offset", Vec(offset.x, offset.y, offset.z)},
               {"m_Size", Vec(size.x, size.y, size.z)},
               {"m_Color", std::move(color)}};
    if (emission > 0.0f) m["m_Emission"] = emission;
    return m;
}

// Puts the type first and then copies the fields in the order given, since ordered_json keeps
// insertion order. `fields` has to be a JSON object, because its keys are read.
ojson Particles(ojson fields) {
    ojson p = {{"type", "ParticleSystem"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) p[it.key()] = it.value();
    return p;
}

// A cell of the grid: its leg and its column and row (row 0 is the bottom).
struct Cell {
    // Points into the LevelSource, so a cell or rectangle must not outlive the level or a change
    // to its list of legs.
    const Leg* leg = nullptr;
    int x = 0;
    int y = 0;
};

// The rectangle a letter's cells make, in one leg.
struct Rect {
    const Leg* leg = nullptr;
    // The upper bounds are exclusive: a single cell at (3, 2) is x0 3, y0 2, x1 4, y1 3. Widths
    // are therefore plain differences, and y1 is the height of the top edge.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // cells [x0, x1) x [y0, y1)
    float Width() const { return static_cast<float>(x1 - x0); }
    float Height() const { return static_cast<float>(y1 - y0); }
    // One cell is one unit wide, so cells 3 to 5 (x0 3, x1 6) have their middle at 4.5.
    float CentreX() const { return (static_cast<float>(x0) + static_cast<float>(x1)) * 0.5f; }
    float CentreY() const { return (static_cast<float>(y0) + static_cast<float>(y1)) * 0.5f; }
};

// The id under which a leg is the parent of its props; grid columns and rows then serve directly
// as positions relative to that leg.
std::string LegId(const Leg& leg) { return "leg." + leg.name; }

// Every cell holding `key`: a letter, or `*n` (the star, followed by exactly n's digits).
std::vector<Cell> CellsOf(const LevelSource& level, const std::string& key) {
    std::vector<Cell> out;
    for (const Leg& leg : level.legs) {
        // Needed to turn rows round: the text lists the top row first, while cell heights count
        // from the bottom.
        const int h = static_cast<int>(leg.rows.size());
        for (int r = 0; r < h; ++r) {
            const std::string& row = leg.rows[static_cast<size_t>(r)];
            for (size_t c = 0; c < row.size(); ++c) {
                bool match = false;
                // A star key spans several characters of the row, and the cell reported is the one
                // with the star. A bare "*" has length 1 and takes the other branch, as an
                // ordinary character.
                if (key.size() > 1 && key[0] == '*') {
                    const size_t end = c + key.size();
                    // The character after the match must not be a digit, or "*1" would also be
                    // found inside "*12". A key that runs past the end of the row does not compare
                    // equal, so the comparison needs no length check of its own.
                    match = row.compare(c, key.size(), key) == 0 &&
                            (end >= row.size() || !std::isdigit(static_cast<unsigned char>(row[end])));
                } else {
                    // Keys that are empty, or longer than one character without a star, match
                    // nothing; the caller then reports them as missing from the grid.
                    match = key.size() == 1 && row[c] == key[0];
                }
                // In a leg of 10 rows the first text row (r 0) becomes y 9 and the last becomes y
                // 0.
                if (match) out.push_back({&leg, static_cast<int>(c), h - 1 - r});
            }
        }
    }
    return out;
}

// Runs of a cell along each row of a leg, bottom row first.
std::vector<Rect> RowRuns(const Leg& leg, char cell) {
    std::vector<Rect> out;
    const int h = static_cast<int>(leg.rows.size());
    for (int y = 0; y < h; ++y) {
        // Each row is scanned to its own length, so rows of different lengths are fine.
        const std::string& row = leg.rows[static_cast<size_t>(h - 1 - y)];
        // The loop head has no increment: the body moves x on by one cell, or past the whole run.
        for (int x = 0; x < static_cast<int>(row.size());) {
            if (row[static_cast<size_t>(x)] != cell) {
                ++x;
                continue;
            }
            int e = x;
            while (e < static_cast<int>(row.size()) && row[static_cast<size_t>(e)] == cell) ++e;
            // The row "..TTT." yields one run with x0 2 and x1 5. Runs are not joined across rows,
            // so two stacked rows of a cell give two props.
            out.push_back({&leg, x, y, e, y + 1});
            x = e;
        }
    }
    return out;
}

// Holds the state of one pass over one level: the fires, letters and pads met so far, which later
// entries look up. Emit starts the pass and does not clear this state, so each pass needs a new
// instance.
class Props {
public:
    // Keeps references only; the level and the sink must live as long as this object.
    Props(const LevelSource& level, PropSink& sink) : m_Level(level), m_Sink(sink) {}

    // Runs the stages in the order the lookups need: fires before collectibles, and pads before
    // their links and switches. On false, objects added before the error are still in the sink, so
    // the caller has to discard what it collected.
    bool Emit(std::string& error) {
        m_Error = &error;
        for (const Leg& leg : m_Level.legs) {
            // A whole run makes one door, so three T cells side by side open together as a single
            // leaf. These doors cycle by themselves, unlike those a collectible opens.
            for (const Rect& r : RowRuns(leg, 'T')) TrapDoor(r, m_Sink.NextId(leg.name, "trapdoor"), true);
            for (const Rect& r : RowRuns(leg, 'K')) SpikeTrap(r);
            // Fires are split into single cells, unlike doors and spikes: a run of three makes
            // three objects, each with its own id and flames.
            for (const Rect& r : RowRuns(leg, 'f')) {
                for (int x = r.x0; x < r.x1; ++x) Fire({&leg, x, r.y0, x + 1, r.y1});
            }
        }
        if (!CellsOf(m_Level, "G").empty()) {
            std::optional<Rect> g = RectOf("G", 0);
            if (!g) return false;
            // The id is fixed rather than numbered, because "gate G" on a collectible line is
            // turned into "G.gate".
            Gate(*g, "G.gate");
        }
        // Letters first (what collectibles and pads point at), then everything that points at them.
        for (const ObjectEntry& e : m_Level.objects) {
            // Entries of other kinds share the objects list and are passed over here without an
            // error.
            if (e.words.empty() || !IsPropObjectKind(e.words[0])) continue;
            // Set before any check, since Fail takes the line number from this field.
            m_Line = e.sourceLine;
            const std::string& kind = e.words[0];
            // The first pass takes gates, rocks, trees, floaties, trapdoors and pads. The four
            // kinds excluded here are only pointers or stand alone, so they wait for the second
            // pass.
            if (kind != "enemy" && kind != "collect" && kind != "switch" && kind != "light" &&
                !Declare(e, kind)) {
                return false;
            }
        }
        // By now m_Declared, m_Pads and m_Fires are complete, which is why a switch may stand
        // above its pad in the list. Pads come up a second time to get their destinations.
        for (const ObjectEntry& e : m_Level.objects) {
            if (e.words.empty() || !IsPropObjectKind(e.words[0])) continue;
            m_Line = e.sourceLine;
            const std::string& kind = e.words[0];
            bool ok = true;
            if (kind == "enemy") ok = Enemy(e);
            if (kind == "collect") ok = Collectible(e);
            if (kind == "pad") ok = PadLinks(e);
            if (kind == "switch") ok = Switch(e);
            if (kind == "light") ok = Brazier(e);
            if (!ok) return false;
        }
        return true;
    }

private:
    // Returns false so that a check can report and leave in one statement, `return Fail(...)`.
    // Methods returning an optional call it and then return nullopt. It writes through m_Error, so
    // it may only run inside Emit.
    bool Fail(const std::string& what) {
        *m_Error = m_Level.file + (m_Line > 0 ? ":" + std::to_string(m_Line) : "") + ": " + what;
        return false;
    }

    // The one cell of an object's key.
    std::optional<Cell> SingleCell(const std::string& key) {
        // On failure the message is already written, so callers just return false; a second Fail
        // would overwrite it with something less exact.
        const std::vector<Cell> cells = CellsOf(m_Level, key);
        if (cells.size() == 1) return cells[0];
        Fail(cells.empty() ? "\"" + key + "\" is in no leg's grid"
                           : "\"" + key + "\" is in the grid " + std::to_string(cells.size()) +
                                 " times; it must be once");
        return std::nullopt;
    }

    // The rectangle a letter's cells make, in one leg.
    std::optional<Rect> RectOf(const std::string& key, int line) {
        // Overrides the current line for the messages below; 0 leaves the line out.
        m_Line = line;
        const std::vector<Cell> cells = CellsOf(m_Level, key);
        if (cells.empty()) {
            Fail("\"" + key + "\" is in no leg's grid");
            return std::nullopt;
        }
        // Starts as the first cell alone and is stretched over the others, which gives their
        // bounding box.
        Rect r{cells[0].leg, cells[0].x, cells[0].y, cells[0].x + 1, cells[0].y + 1};
        for (const Cell& c : cells) {
            // Coordinates are per leg, so cells of two legs cannot share one box even if their
            // numbers happen to fit.
            if (c.leg != r.leg) {
                Fail("\"" + key + "\" is in more than one leg");
                return std::nullopt;
            }
            r.x0 = std::min(r.x0, c.x), r.y0 = std::min(r.y0, c.y);
            r.x1 = std::max(r.x1, c.x + 1), r.y1 = std::max(r.y1, c.y + 1);
        }
        // No cell is listed twice, so the count equals the box's area only when the box is full:
        // three cells in an L span 2 by 2, and 3 is not 4.
        if (static_cast<int>(cells.size()) != (r.x1 - r.x0) * (r.y1 - r.y0)) {
            Fail("the cells of \"" + key + "\" do not make one rectangle");
            return std::nullopt;
        }
        return r;
    }

    // The fields every object built from scratch starts with; colliders and components are added
    // by the caller, so they follow in the output. The position is relative to `parent`.
    ojson Object(const std::string& id, const std::string& name, const std::string& parent, float x, float y,
                 float z) {
        ojson o;
        o["id"] = id;
        o["name"] = name;
        o["parent"] = parent;
        o["position"] = Vec(x, y, z);
        return o;
    }

    // ---- cells ----

    // A door over a run of cells, hinged at its left end: its leaf is the top half of the cells, and a volume
    // above it notices the hero. With `cycles` it opens by itself when the hero steps on it.
    void TrapDoor(const Rect& r, const std::string& id, bool cycles) {
        const float w = r.Width();
        // The origin is the top left corner of the run, which puts the hinge there: everything
        // below is shifted right by half the width. For a run in row 4 the origin is at height 5
        // and the leaf fills 4.5 to 5.
        ojson o =
            Object(id, "TrapDoor", LegId(*r.leg), static_cast<float>(r.x0), static_cast<float>(r.y1), 0.0f);
        // The solid leaf comes first, then the trigger standing on it. The trigger starts exactly
        // at the leaf's top, so it covers a hero on the door and not one underneath.
        o["colliders"] = ojson::array({{{"shape", "box"},
                                        {"center", Vec(w * 0.5f, -kDoorThickness * 0.5f, 0)},
                                        {"size", Vec(w, kDoorThickness, kSlabDepth)}},
                                       {{"shape", "box"},
                                        {"center", Vec(w * 0.5f, kDoorVolumeHeight * 0.5f, 0)},
                                        {"size", Vec(w, kDoorVolumeHeight, kSlabDepth)},
                                        {"isTrigger", true}}});
        ojson parts = ojson::array();
        // Only self-opening doors get this script; a declared door has the same Animator but is
        // left to the collectible that refers to it.
        if (cycles) parts.push_back({{"type", "TrapDoorDemo"}});
        parts.push_back({{"type", "Animator"}, {"m_Controller", "TrapDoor"}});
        // The same box as the solid collider, so what is seen is what carries the hero; keep the
        // two in step.
        ojson leaf = Mesh({w * 0.5f, -kDoorThickness * 0.5f, 0}, {w, kDoorThickness, kSlabDepth},
                          Rgba(0.62f, 0.42f, 0.24f));
        leaf["m_Texture"] = "wood";
        parts.push_back(leaf);
        // Iron bands across the boards, so the door reads apart from the ground around it.
        for (const float at : {0.25f, 0.75f}) {
            // In depth the bands stand 0.01 proud of the leaf's front face at z -2, so the two
            // surfaces do not coincide and flicker.
            parts.push_back(Mesh({w * at, -0.02f, -kSlabDepth * 0.5f + 0.02f},
                                 {0.18f, kDoorThickness + 0.06f, 0.06f}, Rgba(0.22f, 0.22f, 0.24f)));
        }
        parts.push_back({{"type", "AudioSource"}, {"m_Clip", "TrapDoor"}});
        o["components"] = parts;
        m_Sink.Add(std::move(o));
    }

    // A bed of spikes over a run of cells: a dark slot in the floor, and the spikes on a child that rises
    // out of it and sinks back into it.
    void SpikeTrap(const Rect& r) {
        const std::string id = m_Sink.NextId(r.leg->name, "spiketrap");
        const float w = r.Width();
        // The origin is the middle of the run at floor height, so the spikes' child can sit at
        // zero and be laid out evenly to both sides.
        ojson base = Object(id, "SpikeTrap", LegId(*r.leg), r.CentreX(), static_cast<float>(r.y0), 0.0f);
        base["components"] = ojson::array({Mesh({0, 0.02f, 0}, {w, 0.04f, 2.2f}, Rgba(0.12f, 0.10f, 0.10f))});
        m_Sink.Add(std::move(base));
        ojson triangles = ojson::array();
        // A bed 3 wide gets 6 spikes per row; the minimum of 1 keeps the mesh from being empty.
        const int count = std::max(1, static_cast<int>(std::floor(w / kSpikeSpacing)));
        // Slightly under half the spacing: bases are 0.42 wide at steps of 0.5, which leaves a gap
        // of 0.08 between neighbours.
        const float half = kSpikeSpacing * 0.42f;
        for (int i = 0; i < count; ++i) {
            // Centres each spike in its half unit: for width 3 they run from -1.25 to 1.25.
            const float cx = -w * 0.5f + kSpikeSpacing * (static_cast<float>(i) + 0.5f);
            for (const float cz : {-0.55f, 0.0f, 0.55f}) {
                // A four-sided pyramid, wound counter-clockwise seen from outside.
                const ojson tip = Vec(cx, kSpikeHeight, cz);
                // The four base corners in order round the square, so each neighbouring pair below
                // is one edge of the base.
                const ojson a = Vec(cx - half, 0, cz - half), b = Vec(cx + half, 0, cz - half);
                const ojson c = Vec(cx + half, 0, cz + half), d = Vec(cx - half, 0, cz + half);
                for (const auto& [p, q] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}}) {
                    // Tip, then the edge's second corner, then its first: this order makes the
                    // face point outwards, and swapping q and p would turn it inwards. The list is
                    // flat, three points per triangle. The base gets no face, as it lies against
                    // the floor.
                    triangles.push_back(tip);
                    triangles.push_back(q);
                    triangles.push_back(p);
                }
            }
        }
        ojson spikes = Object(id + ".spikes", "Needle", id, 0.0f, 0.0f, 0.0f);
        // Covers the spikes' full height but stops 0.1 short of each end of the bed, so a hero at
        // the very edge is not killed by the gap beside the last spike.
        spikes["colliders"] = ojson::array({{{"shape", "box"},
                                             {"center", Vec(0, kSpikeHeight * 0.5f, 0)},
                                             {"size", Vec(w - 0.2f, kSpikeHeight, kSlabDepth)},
                                             {"isTrigger", true}}});
        // The script, the animated offset and the killing trigger sit on this child and not on the
        // base, so the dark slot stays in the floor while the spikes move.
        spikes["components"] =
            ojson::array({{{"type", "SpikeTrapDemo"}},
                          {{"type", "Animator"}, {"m_Controller", "SpikeTrap"}},
                          {{"type", "AnimatedOffset"}, {"m_Offset", Vec(0, -kSpikeSink, 0)}},
                          {{"type", "DeathTrigger"}},
                          {{"type", "MeshRenderer"},
                           {"m_Shape", "Mesh"},
                           {"m_Triangles", triangles},
                           {"m_Color", Rgba(0.78f, 0.80f, 0.84f)},
                           {"m_Emission", 0.1},
                           {"m_EdgeLines", false}}});
        m_Sink.Add(std::move(spikes));
    }

    // A fire on one cell: its volume kills, its flames are a particle effect (a collectible can put it out).
    void Fire(const Rect& r) {
        const std::string id = m_Sink.NextId(r.leg->name, "fire");
        ojson o = Object(id, "Eff_Fire", LegId(*r.leg), r.CentreX(), r.CentreY(), 0.0f);
        // Narrower than the cell by 0.1 on each side, so standing right beside a fire does not
        // kill.
        o["colliders"] =
            ojson::array({{{"shape", "box"}, {"size", Vec(0.8f, 1.0f, kSlabDepth)}, {"isTrigger", true}}});
        // The particle seed comes from the number of fires so far (3 for the first, 4 for the
        // second), so neighbouring flames do not move alike. It has to be read before this fire is
        // recorded below.
        o["components"] = ojson::array({{{"type", "DeathTrigger"}},
                                        Particles({{"m_EmissionRate", 40},
                                                   {"m_Lifetime", 0.7},
                                                   {"m_StartSpeed", 2.4},
                                                   {"m_ConeAngle", 18},
                                                   {"m_StartSize", 0.55},
                                                   {"m_EndSize", 0.1},
                                                   {"m_Gravity", -1.5},
                                                   {"m_MaxParticles", 60},
                                                   {"m_StartColor", Rgba(1.0f, 0.62f, 0.12f, 0.95f)},
                                                   {"m_EndColor", Rgba(0.75f, 0.12f, 0.04f, 0.0f)},
                                                   {"m_Seed", static_cast<int>(m_Fires.size()) + 3}}),
                                        {{"type", "Light"},
                                         {"m_Color", Rgba(1.0f, 0.6f, 0.25f)},
                                         {"m_Intensity", 0.8},
                                         {"m_Range", 4}}});
        // Remembered for collectible lines with "fires", which refer to every fire of the level.
        m_Fires.push_back(id);
        m_Sink.Add(std::move(o));
    }

    // A portcullis over a rectangle of cells: solid until a collectible opens it, then it sinks away.
    void Gate(const Rect& r, const std::string& id) {
        const float w = r.Width(), h = r.Height();
        ojson o = Object(id, "Gate", LegId(*r.leg), r.CentreX(), r.CentreY(), 0.0f);
        // Not a trigger, and it fills the whole rectangle: the spaces between the bars are only to
        // look at.
        o["colliders"] = ojson::array({{{"shape", "box"}, {"size", Vec(w, h, kSlabDepth)}}});
        ojson parts = ojson::array();
        const ojson iron = Rgba(0.30f, 0.30f, 0.34f);
        // About one bar per 0.45 units, plus the closing one: width 1 gives 3 bars, width 2 gives
        // 5. At least 2 are needed, because the spacing below divides by bars - 1.
        const int bars = std::max(2, static_cast<int>(std::round(w / 0.45f)) + 1);
        for (int i = 0; i < bars; ++i) {
            // Spreads the bars evenly with the outer ones 0.12 inside the edges: for width 1 they
            // stand at -0.38, 0 and 0.38.
            const float x =
                -w * 0.5f + 0.12f + (w - 0.24f) * static_cast<float>(i) / static_cast<float>(bars - 1);
            parts.push_back(Mesh({x, 0, 0}, {0.14f, h, 0.14f}, iron));
        }
        for (const float y : {-h * 0.5f + 0.4f, 0.0f, h * 0.5f - 0.3f})
            parts.push_back(Mesh({0, y, 0}, {w, 0.16f, 0.2f}, iron));
        // Refers to the gate's own collider, and sinks by its full height, so a gate of any size
        // disappears completely.
        parts.push_back({{"type", "GateLook"}, {"m_Gate", Ref(id, "Collider")}, {"m_SinkDepth", h}});
        o["components"] = parts;
        m_Sink.Add(std::move(o));
        // The ".glow" suffix is part of the contract with Collectible, which builds the same id to
        // reach this particle system.
        ojson glow = Object(id + ".glow", "GateGlow", id, 0.0f, 0.0f, -0.3f);
        // The rate grows with the height, so a tall gate glows as densely as a low one.
        glow["components"] = ojson::array({Particles({{"m_EmissionRate", 8.0f * h},
                                                      {"m_Lifetime", 1.4},
                                                      {"m_StartSpeed", 0.4},
                                                      {"m_ConeAngle", 180},
                                                      {"m_StartSize", 0.16},
                                                      {"m_EndSize", 0.02},
                                                      {"m_StartColor", Rgba(0.6f, 0.85f, 1.0f, 0.9f)},
                                                      {"m_EndColor", Rgba(0.4f, 0.6f, 1.0f, 0.0f)},
                                                      {"m_Additive", true}})});
        m_Sink.Add(std::move(glow));
        // Stone posts and a lintel behind the bars, which stay when the gate has sunk: the way through.
        ojson frame = Object(id + ".frame", "GateFrame", LegId(*r.leg), r.CentreX(), r.CentreY(), kPropDepth - 0.3f);
        ojson stones = ojson::array();
        // Each post is 0.7 wide and centred 0.35 outside the opening, so its inner face meets the
        // edge of the gate exactly.
        for (const float side : {-1.0f, 1.0f}) {
            ojson post = Mesh({side * (w * 0.5f + 0.35f), 0.3f, 0}, {0.7f, h + 0.6f, 0.7f}, Rgba(0.7f, 0.68f, 0.64f));
            post["m_Texture"] = "stone";
            stones.push_back(post);
        }
        // Wider than the outer faces of the posts by 0.1 on each side, and resting 0.2 above the
        // gate's top edge, where it overlaps the posts' upper ends.
        ojson lintel = Mesh({0, h * 0.5f + 0.6f, 0}, {w + 1.6f, 0.8f, 0.8f}, Rgba(0.7f, 0.68f, 0.64f));
        lintel["m_Texture"] = "stone";
        stones.push_back(lintel);
        // The frame has no collider and hangs on the leg, not on the gate, so it neither blocks
        // the hero nor moves with the bars.
        frame["components"] = stones;
        m_Sink.Add(std::move(frame));
    }

    // ---- letters the objects list declares ----

    bool Declare(const ObjectEntry& e, const std::string& kind) {
        // Star keys such as "*1" are refused here: they mark a single cell, while these kinds need
        // a letter that can fill a rectangle.
        if (e.key.size() != 1 || !std::isalpha(static_cast<unsigned char>(e.key[0]))) {
            return Fail("a " + kind + " is named by a letter of the grid, not \"" + e.key + "\"");
        }
        // These characters already have a meaning in the grid, so an object named by one would
        // claim cells that belong to something else.
        if (IsPropCell(e.key[0]) || std::string("SCFHNxo").find(e.key[0]) != std::string::npos) {
            return Fail("\"" + e.key + "\" is a cell of its own and cannot name a " + kind);
        }
        // The id later references rebuild from the letter and the kind: letter r declared as a
        // rock becomes "r.rock".
        const std::string id = e.key + "." + kind;
        // Pads go their own way: they take one cell instead of a rectangle and are looked up
        // through m_Pads, not m_Declared.
        if (kind == "pad") return Pad(e, id);
        std::optional<Rect> r = RectOf(e.key, e.sourceLine);
        if (!r) return false;
        if (kind == "gate") Gate(*r, id);
        // Only the top row of the rectangle becomes the door: rows 4 and 5 give a door over row 5,
        // level with the upper edge.
        if (kind == "trapdoor") TrapDoor({r->leg, r->x0, r->y1 - 1, r->x1, r->y1}, id, false);
        if (kind == "rock") Rock(*r, id);
        if (kind == "tree") Tree(*r, id);
        // Of the rectangle kinds, only a floatie has further words on its line that can be wrong.
        if (kind == "floatie" && !Floatie(e, *r, id)) return false;
        m_Declared[e.key] = kind;
        return true;
    }

    // A boulder held over the rectangle; released, it falls (upright) under physics. Its parent's child 0 is
    // the dust it raises.
    void Rock(const Rect& r, const std::string& id) {
        // The id gains an "s" ("r.rocks"), which keeps the parent apart from the rock that
        // references name.
        const std::string group = id + "s";
        m_Sink.Add(Object(group, "Rocks", LegId(*r.leg), r.CentreX(), r.CentreY(), 0.0f));
        // Added before the rock so that it is the group's first child; adding the rock first would
        // change which child the dust is.
        ojson dust = Object(id + ".dust", "RockDust", group, 0.0f, -r.Height() * 0.5f, -0.5f);
        dust["components"] = ojson::array({Particles({{"m_PlayOnAwake", false},
                                                      {"m_Looping", false},
                                                      {"m_Duration", 0.1},
                                                      {"m_EmissionRate", 0},
                                                      {"m_Burst", 30},
                                                      {"m_Lifetime", 1.2},
                                                      {"m_StartSpeed", 3},
                                                      {"m_ConeAngle", 70},
                                                      {"m_Gravity", 4},
                                                      {"m_StartSize", 0.4},
                                                      {"m_EndSize", 0.15},
                                                      {"m_StartColor", Rgba(0.72f, 0.66f, 0.58f, 0.9f)},
                                                      {"m_EndColor", Rgba(0.6f, 0.55f, 0.5f, 0.0f)}})});
        m_Sink.Add(std::move(dust));
        ojson rock = Object(id, "Rock", group, 0.0f, 0.0f, 0.0f);
        // 0.02 free on each side, so a rock held in a shaft of its own width does not rub along
        // the walls as it falls.
        rock["colliders"] =
            ojson::array({{{"shape", "box"}, {"size", Vec(r.Width() - 0.04f, r.Height(), kSlabDepth)}}});
        ojson stone = Mesh({0, 0, 0}, {r.Width() - 0.04f, r.Height(), kSlabDepth}, Rgba(0.62f, 0.60f, 0.58f));
        stone["m_Texture"] = "stone";
        // Kinematic, so it hangs still until it is released; the frozen rotation keeps it upright
        // on the way down.
        rock["components"] = ojson::array(
            {{{"type", "Rigidbody"}, {"isKinematic", true}, {"mass", 200}, {"freezeRotation", true}}, stone});
        m_Sink.Add(std::move(rock));
    }

    // A tree whose trunk is the rectangle, pivoting at the trunk's foot on its right: it falls to the right
    // and lies across what is there. Its child 0 is the burst of leaves as it falls.
    void Tree(const Rect& r, const std::string& id) {
        const float w = r.Width(), h = r.Height();
        // The origin is the lower right corner of the rectangle, since a turn pivots there. The
        // trunk and its collider are therefore shifted left by half the width.
        ojson o = Object(id, "Tree", LegId(*r.leg), static_cast<float>(r.x1), static_cast<float>(r.y0), 0.0f);
        o["colliders"] = ojson::array(
            {{{"shape", "box"}, {"center", Vec(-w * 0.5f, h * 0.5f, 0)}, {"size", Vec(w, h, kSlabDepth)}}});
        ojson trunk = Mesh({-w * 0.5f, h * 0.5f, 0}, {w, h, 1.4f}, Rgba(0.75f, 0.62f, 0.5f));
        trunk["m_Texture"] = "bark";
        // Only drawn: the single collider is the trunk, so the hero passes through the leaves.
        ojson crown = Mesh({-w * 0.5f, h + 0.6f, 0}, {3.2f, 2.6f, 2.6f}, Rgba(0.32f, 0.56f, 0.26f));
        crown["m_Shape"] = "Sphere";
        o["components"] = ojson::array({{{"type", "Animator"}, {"m_Controller", "Tree"}}, trunk, crown});
        m_Sink.Add(std::move(o));
        // The tree's only child, placed at the top of the trunk.
        ojson leaves = Object(id + ".leaves", "Leaves", id, -w * 0.5f, h, -0.5f);
        leaves["components"] = ojson::array({Particles({{"m_PlayOnAwake", false},
                                                        {"m_Looping", false},
                                                        {"m_Duration", 1.2},
                                                        {"m_EmissionRate", 30},
                                                        {"m_Lifetime", 1.5},
                                                        {"m_StartSpeed", 2},
                                                        {"m_ConeAngle", 120},
                                                        {"m_Gravity", 2},
                                                        {"m_StartSize", 0.22},
                                                        {"m_EndSize", 0.12},
                                                        {"m_StartColor", Rgba(0.45f, 0.7f, 0.25f, 1.0f)},
                                                        {"m_EndColor", Rgba(0.6f, 0.55f, 0.2f, 0.0f)}})});
        m_Sink.Add(std::move(leaves));
    }

    // l floatie (dx,dy) T
    bool Floatie(const ObjectEntry& e, const Rect& r, const std::string& id) {
        float dx = 0, dy = 0, seconds = 0;
        // The time must be above 0 because the animation speed is its reciprocal.
        if (e.words.size() != 3 || !ParsePair(e.words[1], dx, dy) || !ToFloat(e.words[2], seconds) ||
            seconds <= 0.0f) {
            return Fail("expected: L floatie (DX,DY) SECONDS, with SECONDS above 0");
        }
        // The deck is 0.5 thick, and placing its centre 0.25 under the rectangle's top makes its
        // surface flush with that top.
        ojson o = Object(id, "Floatie", LegId(*r.leg), r.CentreX(), static_cast<float>(r.y1) - 0.25f, 0.0f);
        o["colliders"] = ojson::array({{{"shape", "box"}, {"size", Vec(r.Width(), 0.5f, kSlabDepth)}}});
        ojson deck = Mesh({0, 0, 0}, {r.Width(), 0.5f, kSlabDepth}, Rgba(0.85f, 0.8f, 0.7f));
        deck["m_Surface"] = "Platform";
        // The speed is a fraction of the animation per second: a ride of 4 seconds gets 0.25. The
        // whole shift goes into AnimatedOffset, relative to the drawn position.
        o["components"] =
            ojson::array({{{"type", "Animator"}, {"m_Controller", "Floatie"}, {"m_Speed", 1.0f / seconds}},
                          {{"type", "AnimatedOffset"}, {"m_Offset", Vec(dx, dy, 0)}},
                          deck});
        m_Sink.Add(std::move(o));
        // The order of the next two is the children's order: deck first, wake second. The bubbles
        // belong to the wake, not to the floatie itself.
        m_Sink.Add(Object(id + ".deck", "Deck", id, 0, 0, 0));
        m_Sink.Add(Object(id + ".wake", "Wake", id, 0, -0.3f, 0));
        ojson bubbles = Object(id + ".bubbles", "Bubbles", id + ".wake", 0, 0, -0.5f);
        // They run for as long as one ride takes and do not start by themselves.
        bubbles["components"] = ojson::array({Particles({{"m_PlayOnAwake", false},
                                                         {"m_Looping", false},
                                                         {"m_Duration", seconds},
                                                         {"m_EmissionRate", 18},
                                                         {"m_Lifetime", 0.8},
                                                         {"m_StartSpeed", 1.2},
                                                         {"m_Direction", Vec(0, -1, 0)},
                                                         {"m_ConeAngle", 40},
                                                         {"m_StartSize", 0.2},
                                                         {"m_EndSize", 0.05},
                                                         {"m_StartColor", Rgba(0.85f, 0.95f, 1.0f, 0.8f)},
                                                         {"m_EndColor", Rgba(0.8f, 0.9f, 1.0f, 0.0f)}})});
        m_Sink.Add(std::move(bubbles));
        return true;
    }

    // "(0,0)" is the shortest valid form, hence the 5. For "(2,-1.5)" the comma is at 2, giving
    // "2" and "-1.5". A second comma ends up in the second part, where ToFloat refuses it.
    static bool ParsePair(const std::string& s, float& a, float& b) {
        if (s.size() < 5 || s.front() != '(' || s.back() != ')') return false;
        const size_t comma = s.find(',');
        return comma != std::string::npos && ToFloat(s.substr(1, comma - 1), a) &&
               ToFloat(s.substr(comma + 1, s.size() - comma - 2), b);
    }

    // p pad instant|delayed T|button to q [r...] [random] [off] [any]: the pad itself; its destinations are
    // linked once every pad exists.
    bool Pad(const ObjectEntry& e, const std::string& id) {
        std::optional<Cell> cell = SingleCell(e.key);
        if (!cell) return false;
        ojson pad = {{"type", "CustomTeleporter"}};
        // Index of the last word used so far; the mode is word 1, and "delayed" uses one more for
        // its seconds.
        size_t i = 1;
        // A line without a mode yields an empty word, which falls through to the error listing the
        // three modes.
        const std::string mode = e.words.size() > 1 ? e.words[1] : "";
        if (mode == "instant") {
            pad["instantTeleport"] = true;
        } else if (mode == "button") {
            pad["buttonTeleport"] = true;
            pad["buttonName"] = "TeleportEnter";
        } else if (mode == "delayed") {
            float t = 0;
            if (e.words.size() < 3 || !ToFloat(e.words[2], t) || t < 0.0f) {
                return Fail("expected: delayed SECONDS, with SECONDS at least 0");
            }
            pad["delayedTeleport"] = true;
            pad["teleportTime"] = t;
            ++i;
        } else {
            return Fail("a pad is instant, delayed SECONDS or button, not \"" + mode + "\"");
        }
        ++i;
        bool powered = true;
        std::string tag = "Player";
        // The options may come in any order and mixed with the destinations. Destination letters
        // are checked here for their form only, since the pad they name may be declared further
        // down.
        for (; i < e.words.size(); ++i) {
            const std::string& w = e.words[i];
            if (w == "random") {
                pad["randomTeleport"] = true;
            } else if (w == "off") {
                powered = false;
            } else if (w == "any") {
                tag = "";
            } else if (w != "to" && !(w.size() == 1 && std::isalpha(static_cast<unsigned char>(w[0])))) {
                return Fail("unexpected \"" + w + "\" in the pad line");
            }
        }
        pad["objectTag"] = tag;
        pad["teleportSound"] = Ref(id, "AudioSource");
        // The same flag also sets the light column, the particles and the lamp's strength below,
        // so the look starts out matching the state.
        pad["teleportPadOn"] = powered;
        ojson o = Object(id, "TeleportPad", LegId(*cell->leg), static_cast<float>(cell->x) + 0.5f,
                         static_cast<float>(cell->y), 0.0f);
        o["colliders"] = ojson::array({{{"shape", "box"},
                                        {"center", Vec(0, kPadVolumeHeight * 0.5f, 0)},
                                        {"size", Vec(kPadWidth, kPadVolumeHeight, kSlabDepth)},
                                        {"isTrigger", true}}});
        // A stone plinth with a glowing ring, and while it is powered a column of light over it.
        ojson plinth = Mesh({0, 0.1f, 0}, {kPadWidth + 0.4f, 0.2f, 2.0f}, Rgba(0.52f, 0.5f, 0.56f));
        plinth["m_Texture"] = "stone";
        ojson ring = Mesh({0, 0.21f, 0}, {kPadWidth, 0.06f, 1.6f}, Rgba(0.35f, 0.85f, 1.0f), 1.0f);
        ring["m_Shape"] = "Sphere";
        ring["m_EdgeLines"] = false;
        ojson column = Mesh({0, 1.3f, 0}, {kPadWidth - 0.3f, 2.2f, 1.3f}, Rgba(0.45f, 0.85f, 1.0f, 0.16f), 1.0f);
        column["m_EdgeLines"] = false;
        column["enabled"] = powered;
        // The teleporter has to stay the first component: PadLinks writes the destinations into
        // index 0.
        o["components"] = ojson::array({pad,
                                        {{"type", "AudioSource"}, {"m_Clip", "Teleport"}},
                                        plinth,
                                        ring,
                                        column,
                                        Particles({{"m_PlayOnAwake", powered},
                                                   {"m_EmissionRate", 24},
                                                   {"m_Lifetime", 1.1},
                                                   {"m_StartSpeed", 1.8},
                                                   {"m_ConeAngle", 8},
                                                   {"m_StartSize", 0.16},
                                                   {"m_EndSize", 0.04},
                                                   {"m_StartColor", Rgba(0.5f, 0.9f, 1.0f, 0.9f)},
                                                   {"m_EndColor", Rgba(0.4f, 0.7f, 1.0f, 0.0f)},
                                                   {"m_Additive", true}}),
                                        {{"type", "Light"},
                                         {"m_Color", Rgba(0.4f, 0.8f, 1.0f)},
                                         {"m_Intensity", powered ? 1.2 : 0.4},
                                         {"m_Range", 4}}});
        // An index rather than a pointer, because the vector may move its elements as further pads
        // are added. It is taken before the push, so it is this pad's own position.
        m_Pads[e.key] = m_PadObjects.size();
        // Held back here instead of going to the sink; PadLinks adds it once the destinations are
        // known.
        m_PadObjects.push_back(std::move(o));
        return true;
    }

    bool PadLinks(const ObjectEntry& e) {
        // `at` finds the key because the first pass has already run Pad for this same entry.
        ojson& o = m_PadObjects[m_Pads.at(e.key)];
        ojson destinations = ojson::array();
        bool after = false;
        for (size_t i = 1; i < e.words.size(); ++i) {
            const std::string& w = e.words[i];
            if (w == "to") {
                after = true;
                continue;
            }
            // Everything before "to" is the mode and its seconds. In "p pad delayed 2 to q r
            // random", "delayed" and "2" are skipped, q and r are taken and "random" is passed
            // over.
            if (!after || w == "random" || w == "off" || w == "any") continue;
            if (!m_Pads.count(w)) return Fail("\"" + w + "\" is no pad of this level");
            if (w == e.key) return Fail("a pad cannot send to itself");
            destinations.push_back(Ref(w + ".pad"));
        }
        if (destinations.empty()) return Fail("a pad needs at least one destination: to PAD...");
        // Destinations keep the order of the line.
        o["components"][0]["destinationPad"] = destinations;
        m_Sink.Add(o);
        return true;
    }

    // s switch p
    bool Switch(const ObjectEntry& e) {
        std::optional<Cell> cell = SingleCell(e.key);
        if (!cell) return false;
        // Looked up among the pads only, so the letter of a gate or a rock is refused here too.
        if (e.words.size() != 2 || !m_Pads.count(e.words[1]))
            return Fail("expected: S switch PAD, naming a pad");
        // Raised by 1 because the trigger is 2 tall and centred: it then reaches from the cell's
        // floor to 2 above it.
        ojson o = Object(e.key + ".switch", "PadSwitch", LegId(*cell->leg),
                         static_cast<float>(cell->x) + 0.5f, static_cast<float>(cell->y) + 1.0f, 0.0f);
        o["colliders"] =
            ojson::array({{{"shape", "box"}, {"size", Vec(1.0f, 2.0f, kSlabDepth)}, {"isTrigger", true}}});
        // The knob and its post stand back in depth while the trigger stays on the play plane, so
        // the hero touches the switch by walking past in front of it.
        ojson knob = Mesh({0, 0.35f, kPropDepth}, {0.45f, 0.45f, 0.45f}, Rgba(0.35f, 0.85f, 1.0f), 0.8f);
        knob["m_Shape"] = "Sphere";
        o["components"] =
            ojson::array({{{"type", "TurnOnTeleporter"}, {"Teleporter", Ref(e.words[1] + ".pad")}},
                          Mesh({0, -0.35f, kPropDepth}, {0.35f, 1.3f, 0.35f}, Rgba(0.55f, 0.5f, 0.45f)),
                          knob});
        m_Sink.Add(std::move(o));
        return true;
    }

    // z light [scale S] [speed V]: a brazier behind the path, its fire's light flickering.
    bool Brazier(const ObjectEntry& e) {
        std::optional<Cell> cell = SingleCell(e.key);
        if (!cell) return false;
        float scale = kDefaultFlickerScale, speed = kDefaultFlickerSpeed;
        // Reads the options as pairs of name and value, so a name with no value after it is an
        // error. If a name is given twice, the last value counts.
        for (size_t i = 1; i < e.words.size(); i += 2) {
            float v = 0;
            if (i + 1 >= e.words.size() || !ToFloat(e.words[i + 1], v) || v < 0.0f ||
                (e.words[i] != "scale" && e.words[i] != "speed")) {
                return Fail("expected: Z light [scale S] [speed V], with values at least 0");
            }
            (e.words[i] == "scale" ? scale : speed) = v;
        }
        const std::string id = e.key + ".light";
        ojson o = Object(id, "Brazier", LegId(*cell->leg), static_cast<float>(cell->x) + 0.5f,
                         static_cast<float>(cell->y), kPropDepth);
        const ojson bronze = Rgba(0.72f, 0.5f, 0.26f);
        ojson bowl = Mesh({0, 1.75f, 0}, {0.9f, 0.32f, 0.9f}, bronze);
        bowl["m_Texture"] = "bronze";
        o["components"] = ojson::array({Mesh({0, 0.8f, 0}, {0.18f, 1.6f, 0.18f}, bronze), bowl,
                                        Mesh({0, 0.03f, 0}, {0.6f, 0.06f, 0.6f}, bronze)});
        m_Sink.Add(std::move(o));
        // Just above the rim of the bowl, which ends at 1.91.
        ojson flame = Object(id + ".flame", "BrazierFlame", id, 0.0f, 2.0f, 0.0f);
        // The flames, the light and the flicker share one object; the brazier has no collider, so
        // it is decoration the hero walks past.
        flame["components"] = ojson::array(
            {Particles({{"m_EmissionRate", 28},
                        {"m_Lifetime", 0.6},
                        {"m_StartSpeed", 1.8},
                        {"m_ConeAngle", 20},
                        {"m_StartSize", 0.45},
                        {"m_EndSize", 0.08},
                        {"m_Gravity", -1},
                        {"m_StartColor", Rgba(1.0f, 0.62f, 0.12f, 0.95f)},
                        {"m_EndColor", Rgba(0.75f, 0.12f, 0.04f, 0.0f)}}),
             {{"type", "Light"}, {"m_Color", Rgba(1.0f, 0.68f, 0.3f)}, {"m_Intensity", 1.5}, {"m_Range", 9}},
             {{"type", "FlickeringLight"},
              {"scale", scale},
              {"speed", speed},
              {"MakeSourceStationary", false},
              {"positionOffset", 5}}});
        m_Sink.Add(std::move(flame));
        return true;
    }

    // k enemy "Boar" patrol -4..+4 [speed 0.5]
    bool Enemy(const ObjectEntry& e) {
        std::optional<Cell> cell = SingleCell(e.key);
        if (!cell) return false;
        const auto& w = e.words;
        // The words are the kind, the name, "patrol" and the range, so four is the minimum.
        if (w.size() < 4 || w[2] != "patrol")
            return Fail("expected: K enemy \"NAME\" patrol FROM..TO [speed S]");
        const std::string& name = w[1];
        if (name != "Boar" && name != "Wolf")
            return Fail("an enemy is a \"Boar\" or a \"Wolf\", not \"" + name + "\"");
        const size_t dots = w[3].find("..");
        float from = 0, to = 0, speed = kDefaultPatrolSpeed;
        // For "-4..+4" the dots are at 2, giving "-4" and "+4". Equal ends are refused because the
        // phase below divides by their difference.
        if (dots == std::string::npos || !ToFloat(w[3].substr(0, dots), from) ||
            !ToFloat(w[3].substr(dots + 2), to) || from == to) {
            return Fail("a patrol runs between two different offsets: FROM..TO, such as -4..+4");
        }
        // Either four words or six with "speed" fifth; five words, or a different fifth word, get
        // the general message.
        if (w.size() == 6 && w[4] == "speed") {
            if (!ToFloat(w[5], speed) || speed <= 0.0f) return Fail("a patrol's speed must be above 0");
        } else if (w.size() != 4) {
            return Fail("expected: K enemy \"NAME\" patrol FROM..TO [speed S]");
        }
        const float x = static_cast<float>(cell->x) + 0.5f, y = static_cast<float>(cell->y);
        ojson o;
        // The star is not carried into the id: "*2" becomes "n2.enemy", while letter k becomes
        // "k.enemy".
        o["id"] = (e.key[0] == '*' ? "n" + e.key.substr(1) : e.key) + ".enemy";
        o["name"] = name;
        o["template"] = name == "Boar" ? "boar" : "wolf";
        o["parent"] = LegId(*cell->leg);
        o["position"] = Vec(x, y, 0);
        // Facing the way it first walks, and starting from where it is drawn.
        if (to < from) o["rotation"] = Vec(0, 180, 0);
        // The offsets of the line become points in the leg's coordinates. The phase is how far
        // along the way the drawn cell lies: -4..4 gives 4 / 8 = 0.5 and -2..6 gives 2 / 8 = 0.25.
        // Without it the enemy would not start where it is drawn.
        o["overrides"] = ojson::array({{{"type", "backandforth"},
                                        {"back", Vec(x + from, y, 0)},
                                        {"forth", Vec(x + to, y, 0)},
                                        {"phase", -from / (to - from)},
                                        {"speed", speed}}});
        m_Sink.Add(std::move(o));
        return true;
    }

    // *1 collect TypeN [gate G] [rock r] [fires] [tree t] [floatie l] [trapdoor d] [corner b]
    bool Collectible(const ObjectEntry& e) {
        std::optional<Cell> cell = SingleCell(e.key);
        if (!cell) return false;
        const auto& w = e.words;
        static const std::set<std::string> kTypes = {"NoType", "Type1", "Type2", "Type3",
                                                     "Type4",  "Type5", "Type6"};
        if (w.size() < 2 || !kTypes.count(w[1]))
            return Fail("a collectible's type is NoType or Type1 to Type6");
        const std::string& type = w[1];
        ojson script = {{"type", "SimpleCollectibleScript"}, {"CollectibleType", type}};
        // Collects which targets the line names, so that the type's own need can be checked after
        // the loop.
        std::set<std::string> given;
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string& what = w[i];
            // The one target without a name after it; the others read two words per turn.
            if (what == "fires") {
                if (m_Fires.empty()) return Fail("\"fires\": this level has no fire f");
                ojson list = ojson::array();
                for (const std::string& id : m_Fires) list.push_back(Ref(id));
                script["fireParticles"] = list;
                given.insert(what);
                continue;
            }
            if (i + 1 >= w.size()) return Fail("\"" + what + "\" needs a name after it");
            const std::string& name = w[++i];
            if (what == "corner") {
                // Only a leg that has a parent leg starts at a corner, so the first leg cannot be
                // named here.
                const bool found = std::any_of(m_Level.legs.begin(), m_Level.legs.end(), [&](const Leg& l) {
                    return l.name == name && !l.parent.empty();
                });
                if (!found)
                    return Fail("\"corner " + name + "\": no leg \"" + name + "\" starts at a corner");
                script["worldTurnPoint"] = Ref(name + ".corner");
            } else if (what == "gate") {
                // G is a cell of the grid and not a declared letter, so Kind does not know it and
                // it is let through by name.
                if (name != "G" && Kind(name) != "gate") return Fail("\"" + name + "\" is no gate");
                // The line gives one name but the script needs two references: the gate, and the
                // particle system on its glow child.
                script["gate"] = Ref(name + ".gate");
                script["gateParticle"] = Ref(name + ".gate.glow", "ParticleSystem");
            } else if (what == "rock" || what == "tree" || what == "floatie" || what == "trapdoor") {
                if (Kind(name) != what)
                    return Fail("\"" + name + "\" is no " + what + " of the objects list");
                // Maps the word on the line to the script's field; the spellings differ, so take
                // care to change only the side you mean to.
                static const std::map<std::string, std::string> kField = {
                    {"rock", "rock"}, {"tree", "shajara"}, {"floatie", "floatie"}, {"trapdoor", "trapDoor"}};
                // A rock is handed over as its Rigidbody, the other three as whole objects.
                script[kField.at(what)] =
                    what == "rock" ? Ref(name + ".rock", "Rigidbody") : Ref(name + "." + what);
            } else {
                return Fail(
                    "a collectible acts on a gate, rock, tree, floatie, trapdoor, corner or the fires, not "
                    "\"" +
                    what + "\"");
            }
            given.insert(what);
        }
        // What each type cannot do without; NoType is absent and so needs nothing. Further targets
        // beyond the needed one are allowed.
        static const std::map<std::string, std::string> kNeeds = {{"Type1", "rock"}, {"Type2", "fires"},
                                                                  {"Type3", "tree"}, {"Type4", "floatie"},
                                                                  {"Type5", "gate"}, {"Type6", "tree"}};
        if (auto it = kNeeds.find(type); it != kNeeds.end() && !given.count(it->second)) {
            return Fail(type + " acts on a " + it->second + ": name it on the line");
        }
        ojson o;
        // The star is dropped: "*1" becomes "collect.1".
        o["id"] = "collect." + (e.key[0] == '*' ? e.key.substr(1) : e.key);
        o["name"] = "Collectible";
        o["template"] = "collectible";
        o["parent"] = LegId(*cell->leg);
        o["position"] =
            Vec(static_cast<float>(cell->x) + 0.5f, static_cast<float>(cell->y) + kCollectibleHeight, 0);
        o["overrides"] = ojson::array({script});
        m_Sink.Add(std::move(o));
        return true;
    }

    // An unknown letter gives an empty string, as does a pad's, so callers compare with the kind
    // they want and need no separate check for existence.
    std::string Kind(const std::string& letter) const {
        auto it = m_Declared.find(letter);
        return it == m_Declared.end() ? "" : it->second;
    }

    const LevelSource& m_Level;
    PropSink& m_Sink;
    // Belongs to Emit's caller; set at the start of Emit and null before that.
    std::string* m_Error = nullptr;
    // The objects line being worked on; 0 while the grid's own cells are handled.
    int m_Line = 0;
    // Ids of the fires in the order they were emitted, for the "fires" target.
    std::vector<std::string> m_Fires;
    std::map<std::string, std::string> m_Declared;  // letter -> gate, rock, tree, floatie, trapdoor, pad
    // Pad letter to its index in m_PadObjects; the first pass fills it, and links and switches
    // check names against it.
    std::map<std::string, size_t> m_Pads;
    // Finished except for their destinations.
    std::vector<ojson> m_PadObjects;
};

}  // namespace

// These cells become props without an objects line. Declare uses the same test to keep their
// letters from being reused, so a new cell added here is reserved as well.
bool IsPropCell(char c) { return c == 'T' || c == 'K' || c == 'f' || c == 'G'; }

// Of the prop cells only the self-opening door counts, as its leaf is solid and can be stood on
// until it opens.
bool IsPropGround(char c) { return c == 'T'; }

bool IsPropObjectKind(const std::string& kind) {
    // Must agree with the two passes in Emit: a kind listed here but handled in neither reaches
    // Declare and yields no object.
    static const std::set<std::string> kKinds = {"enemy",   "collect",  "gate", "rock",   "tree",
                                                 "floatie", "trapdoor", "pad",  "switch", "light"};
    return kKinds.count(kind) > 0;
}

// Builds a new Props for each call, so letters and fires of one level cannot leak into the next.
// `error` is written only on failure.
bool EmitProps(const LevelSource& level, PropSink& sink, std::string& error) {
    return Props(level, sink).Emit(error);
}

}  // namespace velmar::levels
