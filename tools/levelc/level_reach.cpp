#include "levelc/level_reach.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

namespace velmar::levels {
namespace {

// Every module of the hero that a lock line may name.
const char* const kAbilities[] = {"Crouch",    "Slide",       "Sprint",    "Dash",     "DoubleJump",
                                  "Jetpack",   "WallStick",   "WallSlide", "WallJump", "WallRun",
                                  "WallClimb", "LedgeHang",   "EdgeClimb", "EdgeJump", "DropDown",
                                  "Swim",      "LadderClimb", "NetClimb",  "Zipline"};

// The hero: 0.5 wide, 2 tall standing; a step of the fixed clock.
constexpr float kHalfWidth = 0.25f;
constexpr float kHeight = 2.0f;
constexpr float kDt = 0.02f;
// A descending body whose feet are within this of a top lands on it.
constexpr float kLandingDepth = 0.6f;
// Arcs are given up after this many steps (a jetpack flight and its fall take about 4 s).
constexpr int kMaxArcSteps = 300;
// The reach table's plain flat jump (24.8) against which the world's rule is a share.
constexpr float kRuleShare[] = {0.65f, 0.75f, 0.85f};
// Ledges: up to 12.5 above the take-off count as a climb in the sized profile (10.56 plus 1.94); the ledge
// probe's real reach is 2.05.
constexpr float kSizedLedgeReach = 1.94f;
constexpr float kBoundLedgeReach = 2.05f;
// The reach table's highest rises: a plain jump 10.56, a double jump re-pressed in one step 31.6, a human
// double jump from rest 17.6, a jetpack from its apex 26.3.
constexpr float kPlainRise = 10.56f;
constexpr float kRepressDoubleJumpRise = 31.6f;
constexpr float kHumanDoubleJumpRise = 17.6f;
constexpr float kJetpackRise = 26.3f;
constexpr float kSprintSpeed = 28.0f;
constexpr float kDashSpeed = 30.0f;
// Ride ends are joined within this many columns of where the ride starts and ends.
constexpr int kRideEndReach = 2;
// How far along a rope a jump catches it: world 2's plain gap (0.75 of a running jump's 24.9).
constexpr float kPlainCatchDistance = 18.0f;

bool Has(const std::set<std::string>& s, const char* name) { return s.count(name) > 0; }

// One plane of a leg as cells, y from the bottom row.
struct Grid {
    int w = 0, h = 0;
    std::vector<std::string> rows;  // top row first
    char At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return ' ';
        const std::string& r = rows[static_cast<size_t>(h - 1 - y)];
        return x < static_cast<int>(r.size()) ? r[static_cast<size_t>(x)] : ' ';
    }
    // Blocks the body from every side.
    bool Solid(int x, int y) const {
        const char c = At(x, y);
        return c == '#' || c == '/' || c == '\\' || c == '-' || c == 'T';
    }
    bool Plank(int x, int y) const { return At(x, y) == '='; }
    bool Deadly(int x, int y) const {
        const char c = At(x, y);
        return c == '^' || c == 'x' || c == 'K' || c == 'f' || c == 'o';
    }
    // Stood on: solid or a plank.
    bool Floor(int x, int y) const { return Solid(x, y) || Plank(x, y); }
    bool Water(int x, int y) const { return At(x, y) == '~'; }
    bool Climbable(int x, int y) const { return At(x, y) == 'H' || At(x, y) == 'N'; }
    bool Open(int x, int y) const { return !Solid(x, y) && !Deadly(x, y); }
};

struct Spot {
    int leg = 0, x = 0, y = 0;  // feet on the top of row y - 1, in cell x
    bool perch = false;         // held against a face by wall jumps at this height, nothing underfoot
    bool operator<(const Spot& o) const {
        if (leg != o.leg) return leg < o.leg;
        if (x != o.x) return x < o.x;
        if (y != o.y) return y < o.y;
        return perch < o.perch;
    }
};

// How far a mover's platform travels from where it is drawn, in whole cells: `mover (dx,dy) S`, `path (x,y) S
// ...` and `floatie (dx,dy) S` by their offsets; a balance or rotate line rocks in place.
struct Travel {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
bool IsRiddenPlatform(const std::string& kind) {
    return kind == "mover" || kind == "path" || kind == "floatie" || kind == "balance" || kind == "rotate";
}
Travel PlatformTravel(const ObjectEntry& e) {
    Travel t;
    for (size_t i = 1; i < e.words.size(); ++i) {
        const std::string& w = e.words[i];
        float dx = 0, dy = 0;
        if (w.size() < 5 || w.front() != '(' || w.back() != ')' ||
            std::sscanf(w.c_str(), "(%f,%f)", &dx, &dy) != 2)
            continue;
        t.x0 = std::min(t.x0, static_cast<int>(std::floor(dx)));
        t.x1 = std::max(t.x1, static_cast<int>(std::ceil(dx)));
        t.y0 = std::min(t.y0, static_cast<int>(std::floor(dy)));
        t.y1 = std::max(t.y1, static_cast<int>(std::ceil(dy)));
    }
    return t;
}

// Props a collectible releases, as they lie once released: a rock drops onto what is under it and a tree
// falls to the right about the foot of its right side (its trunk lying across as many columns as it is tall,
// as thick as it is wide). Both are then ground.
void LayReleasedProps(const LevelSource& level, std::vector<Grid>& grids) {
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty() || e.key.size() != 1 || (e.words[0] != "rock" && e.words[0] != "tree")) continue;
        for (Grid& g : grids) {
            int x0 = g.w, x1 = -1, y0 = g.h, y1 = -1;
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x)
                    if (g.At(x, y) == e.key[0]) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                        y1 = std::max(y1, y);
                    }
            if (x1 < 0) continue;
            const auto set = [&](int x, int y, char c) {
                if (x < 0 || y < 0 || x >= g.w || y >= g.h) return;
                std::string& r = g.rows[static_cast<size_t>(g.h - 1 - y)];
                if (static_cast<int>(r.size()) <= x) r.resize(static_cast<size_t>(x) + 1, ' ');
                r[static_cast<size_t>(x)] = c;
            };
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) set(x, y, ' ');
            if (e.words[0] == "rock") {
                int drop = 0;
                while (y0 - drop - 1 >= 0) {
                    bool blocked = false;
                    for (int x = x0; x <= x1; ++x) blocked = blocked || g.Floor(x, y0 - drop - 1);
                    if (blocked) break;
                    ++drop;
                }
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) set(x, y - drop, '#');
            } else {
                const int length = y1 - y0 + 1, thickness = x1 - x0 + 1;
                for (int y = y0; y < y0 + thickness; ++y)
                    for (int x = x1 + 1; x <= x1 + length; ++x) set(x, y, '#');
            }
        }
    }
}

// A moving, rocking or turning platform as a plank wherever its top passes (over open cells): stood on,
// walked onto and jumped from anywhere along its travel. Its timing is the route's business.
void LayPlatformTravel(const LevelSource& level, std::vector<Grid>& grids) {
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty() || e.key.size() != 1 || !IsRiddenPlatform(e.words[0])) continue;
        const Travel t = PlatformTravel(e);
        for (Grid& g : grids) {
            int x0 = g.w, x1 = -1, top = -1;
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x)
                    if (g.At(x, y) == e.key[0])
                        x0 = std::min(x0, x), x1 = std::max(x1, x), top = std::max(top, y);
            if (x1 < 0) continue;
            for (int y = top + t.y0; y <= top + t.y1; ++y) {
                for (int x = x0 + t.x0; x <= x1 + t.x1; ++x) {
                    if (x < 0 || y < 0 || x >= g.w || y >= g.h) continue;
                    const char c = g.At(x, y);
                    if (c != ' ' && c != e.key[0]) continue;
                    std::string& r = g.rows[static_cast<size_t>(g.h - 1 - y)];
                    if (static_cast<int>(r.size()) <= x) r.resize(static_cast<size_t>(x) + 1, ' ');
                    r[static_cast<size_t>(x)] = '=';
                }
            }
        }
    }
}

class Search {
public:
    Search(const LevelSource& level, const ReachProfile& p) : m_Level(level), m_P(p) {
        for (const Leg& leg : level.legs) {
            Grid g;
            g.rows = leg.rows;
            g.h = static_cast<int>(leg.rows.size());
            for (const std::string& r : leg.rows) g.w = std::max(g.w, static_cast<int>(r.size()));
            m_Grids.push_back(std::move(g));
        }
        for (size_t i = 0; i < level.legs.size(); ++i) {
            for (size_t j = 0; j < level.legs.size(); ++j)
                if (level.legs[j].parent == level.legs[i].name)
                    m_Children[static_cast<int>(i)].push_back(static_cast<int>(j));
        }
        // Rides and plane changes join the cells of their object line's keys (the tool checks their
        // geometry when it emits them).
        for (const ObjectEntry& e : level.objects) {
            if (e.words.empty()) continue;
            const std::string& kind = e.words[0];
            if (kind == "rope" && !m_P.ziplines) continue;  // ropes are ridden with the zipline module
            if ((kind == "rope" || kind == "launch" || kind == "teleport") && e.words.size() >= 2) {
                m_Joins.push_back({e.key, e.words[1]});
            }
            if (kind == "mover" || kind == "path") m_Movers.push_back(e.key);
        }
        LayReleasedProps(level, m_Grids);
        if (m_P.platformsAlongTravel) LayPlatformTravel(level, m_Grids);
    }

    ReachResult Run() {
        ReachResult r;
        Spot start{}, finish{};
        bool haveStart = false, haveFinish = false;
        for (size_t i = 0; i < m_Grids.size(); ++i) {
            const Grid& g = m_Grids[i];
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    if (g.At(x, y) == 'S') start = {static_cast<int>(i), x, y}, haveStart = true;
                    if (g.At(x, y) == 'F') finish = {static_cast<int>(i), x, y}, haveFinish = true;
                }
        }
        if (!haveStart || !haveFinish) return r;
        m_Finish = finish;
        m_Current = {-1, 0, 0};
        Visit(start);
        Spot best = start;
        while (!m_Queue.empty() && !m_Done) {
            const Spot s = m_Queue.front();
            m_Queue.pop_front();
            if (s.leg > best.leg || (s.leg == best.leg && s.x > best.x)) best = s;
            m_Current = s;
            Expand(s);
        }
        r.finishReached = m_Done;
        if (m_Done) r.way = Way();
        char text[96];
        std::snprintf(text, sizeof text, "leg %s column %d, row %d",
                      m_Level.legs[static_cast<size_t>(best.leg)].name.c_str(), best.x, best.y);
        r.furthest = text;
        return r;
    }

private:
    const Grid& G(int leg) const { return m_Grids[static_cast<size_t>(leg)]; }

    // Room for the body at (x, y): standing (2 rows) or, crawling, 1 row under a roof or a blade.
    bool Standing(const Grid& g, int x, int y) const { return g.Open(x, y) && g.Open(x, y + 1); }
    bool Fits(const Grid& g, int x, int y) const {
        return Standing(g, x, y) || (m_P.crouch && g.Open(x, y) && !g.Open(x, y + 1));
    }
    bool IsSpot(const Grid& g, int x, int y) const {
        if (x < 0 || x >= g.w || y < 0 || y >= g.h + 4) return false;
        return Fits(g, x, y) &&
               (g.Floor(x, y - 1) || (m_P.swim && g.Water(x, y)) || (g.Climbable(x, y) && ClimbOk(g, x, y)));
    }
    bool ClimbOk(const Grid& g, int x, int y) const {
        return (g.At(x, y) == 'H' && m_P.ladders) || (g.At(x, y) == 'N' && m_P.nets);
    }

    void Visit(Spot s) {
        if (m_Done) return;
        if (!m_Seen.insert(s).second) return;
        m_Parent[s] = m_Current;
        if (s.leg == m_Finish.leg && s.x >= m_Finish.x) {
            m_Done = true;
            m_Last = s;
            return;
        }
        m_Queue.push_back(s);
    }

    std::string Way() const {
        std::vector<Spot> chain;
        for (Spot s = m_Last;;) {
            chain.push_back(s);
            auto it = m_Parent.find(s);
            if (it == m_Parent.end() || it->second.leg < 0) break;
            s = it->second;
        }
        std::reverse(chain.begin(), chain.end());
        std::string out;
        for (size_t i = 0; i < chain.size(); ++i) {
            const Spot& c = chain[i];
            const bool turn = i == 0 || i + 1 == chain.size() || chain[i - 1].leg != c.leg ||
                              std::abs(chain[i - 1].y - c.y) > 1 || std::abs(chain[i - 1].x - c.x) > 1;
            if (!turn) continue;
            char t[48];
            std::snprintf(t, sizeof t, "%s%s:%d,%d", out.empty() ? "" : " ",
                          m_Level.legs[static_cast<size_t>(c.leg)].name.c_str(), c.x, c.y);
            out += t;
        }
        return out;
    }

    // Down the column from (x, y) to where the body stops; false when it falls out or into a hazard.
    bool FallTo(int leg, int x, int y, Spot& out) const {
        const Grid& g = G(leg);
        for (int yy = y; yy >= -1; --yy) {
            if (g.Deadly(x, yy) || g.Deadly(x, yy + 1)) return false;
            if (g.Solid(x, yy)) return false;
            if (IsSpot(g, x, yy)) {
                out = {leg, x, yy};
                return true;
            }
        }
        return false;
    }

    void Expand(const Spot& s) {
        const Grid& g = G(s.leg);
        if (s.perch) {
            Jumps(s, /*fromWall=*/true);
            return;
        }
        const bool crawling = !Standing(g, s.x, s.y);
        // Walking and stepping (ramps rise a row a column), and walking off an edge.
        for (int dx : {-1, 1}) {
            const int nx = s.x + dx;
            for (int dy : {0, 1, -1}) {
                const int ny = s.y + dy;
                if (dy != 0 && !IsRampStep(g, s.x, s.y, nx, ny)) continue;
                if (IsSpot(g, nx, ny)) Visit({s.leg, nx, ny});
            }
            if (Fits(g, nx, s.y) && !g.Floor(nx, s.y - 1)) {
                Spot landed;
                if (FallTo(s.leg, nx, s.y, landed)) Visit(landed);
            }
        }
        // Through a plank underfoot.
        if (m_P.dropDown && g.Plank(s.x, s.y - 1)) {
            Spot landed;
            if (FallTo(s.leg, s.x, s.y - 2, landed)) Visit(landed);
        }
        // Swimming and climbing move a cell any way inside the water, ladder or net.
        if ((m_P.swim && g.Water(s.x, s.y)) || (g.Climbable(s.x, s.y) && ClimbOk(g, s.x, s.y))) {
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = s.x + dx, ny = s.y + dy;
                if (g.Open(nx, ny) && (g.Water(nx, ny) || g.Climbable(nx, ny) || IsSpot(g, nx, ny)))
                    if (IsSpot(g, nx, ny) || g.Water(nx, ny) || g.Climbable(nx, ny))
                        VisitLoose({s.leg, nx, ny});
            }
        }
        if (m_P.wallClimb && !crawling) {
            for (int dx : {-1, 1}) ClimbFace(s, dx);
        }
        if (!crawling) Jumps(s);
        Corners(s);
        Rides(s);
        LetGoAlongRopes(s);
    }

    // Water and climbables hold the body anywhere inside them.
    void VisitLoose(Spot s) {
        if (m_Done || !m_Seen.insert(s).second) return;
        m_Parent[s] = m_Current;
        if (s.leg == m_Finish.leg && s.x >= m_Finish.x) {
            m_Done = true;
            m_Last = s;
            return;
        }
        m_Queue.push_back(s);
    }

    bool IsRampStep(const Grid& g, int x, int y, int nx, int ny) const {
        const auto ramp = [&](int cx, int cy) { return g.At(cx, cy) == '/' || g.At(cx, cy) == '\\'; };
        return ramp(x, y - 1) || ramp(nx, ny - 1) || ramp(x, y) || ramp(nx, ny);
    }

    // Up a face beside the spot by wall jumps, to its top, unless something overhangs the way up.
    void ClimbFace(const Spot& s, int dx) {
        const Grid& g = G(s.leg);
        const int fx = s.x + dx;
        if (!g.Solid(fx, s.y)) return;
        int y = s.y;
        while (g.Solid(fx, y)) {
            if (!g.Open(s.x, y + 1) || !g.Open(s.x, y)) return;  // an overhang, a roof or a hazard
            ++y;
            if (y > g.h + 2) return;
        }
        if (Standing(g, fx, y) || Fits(g, fx, y)) Visit({s.leg, fx, y});
        // And from the top of the climb the hero may leap on.
        if (Standing(g, s.x, y)) VisitLoose({s.leg, s.x, y, true});
    }

    void Jumps(const Spot& s, bool fromWall = false) {
        const float top = std::max(m_P.runSpeed, 0.0f);
        const float speeds[] = {-1.0f, -0.6f, -0.3f, 0.0f, 0.3f, 0.6f, 1.0f};
        const int holds[] = {3, 7, 12, 18, 1000};
        for (const float share : speeds)
            for (const int hold : holds) Arc(s, share * top, hold, fromWall);
    }

    // One jump stepped as the walk steps it; lands, climbs a ledge or a face, or is lost.
    void Arc(const Spot& s, float vx, int hold, bool fromWall) {
        const Grid& g = G(s.leg);
        float x = static_cast<float>(s.x) + 0.5f, y = static_cast<float>(s.y);
        // From as far along the spot as the body stands on it: its middle a quarter past the cell's edge,
        // where it is still over the cell.
        if (vx != 0.0f) {
            const float edge = x + (vx > 0.0f ? 0.75f : -0.75f);
            const auto solidOrDeadly = [&](int cx, int cy) { return g.Solid(cx, cy) || g.Deadly(cx, cy); };
            if (!Touches(g, edge, y, solidOrDeadly)) x = edge;
        }
        float vy = std::sqrt(m_P.jumpSpeed * m_P.jumpSpeed + 2.0f * m_P.gravity * m_P.extraRise);
        if (fromWall) vy = std::min(vy, 34.9f);
        for (int step = 1; step < kMaxArcSteps; ++step) {
            if (step == hold && vy <= m_P.cutSpeed && vy > 0.0f) vy = 0.0f;
            if (step > hold && vy > 0.0f && vy <= m_P.cutSpeed) vy = 0.0f;
            if (step > 1) vy -= m_P.gravity * kDt;
            // Across first: a face stops the body, and may be climbed.
            const float nx = x + vx * kDt;
            if (Blocked(g, nx, y, kHeight)) {
                const int face = static_cast<int>(std::floor(vx > 0 ? nx + kHalfWidth : nx - kHalfWidth));
                if (Ledge(s.leg, face, y)) return;
                if (m_P.wallClimb) {
                    const int col = static_cast<int>(std::floor(x));
                    ClimbFace({s.leg, col, std::max(0, static_cast<int>(std::floor(y)))}, vx > 0 ? 1 : -1);
                }
                vx = 0.0f;
            } else {
                x = nx;
            }
            const float ny = y + vy * kDt;
            if (vy > 0.0f) {
                if (Blocked(g, x, ny, kHeight)) {
                    vy = 0.0f;  // a bonk
                    continue;
                }
                y = ny;
            } else {
                // Down: the first top the feet pass lands them.
                const int x0 = static_cast<int>(std::floor(x - kHalfWidth)),
                          x1 = static_cast<int>(std::floor(x + kHalfWidth - 1e-4f));
                int landed = -1000;
                for (int cx = x0; cx <= x1; ++cx) {
                    for (int cy = static_cast<int>(std::floor(y)) - 1;
                         cy >= static_cast<int>(std::floor(ny)) - 1; --cy) {
                        const float topY = static_cast<float>(cy + 1);
                        if (topY <= y + 1e-4f && topY >= ny - 1e-4f && g.Floor(cx, cy))
                            landed = std::max(landed, cy + 1);
                    }
                }
                if (landed > -1000) {
                    const int col = static_cast<int>(std::floor(x));
                    Spot at{s.leg, col, landed};
                    if (!IsSpot(g, col, landed)) {
                        // Standing on the edge of the next column over.
                        const int other = g.Floor(x0, landed - 1) ? x0 : x1;
                        at = {s.leg, other, landed};
                        if (!IsSpot(g, other, landed)) return;
                    }
                    if (Touches(g, x, static_cast<float>(landed),
                                [&](int cx, int cy) { return g.Deadly(cx, cy); }))
                        return;
                    Visit(at);
                    return;
                }
                if (Blocked(g, x, ny, kHeight)) return;
                y = ny;
            }
            if (Touches(g, x, y, [&](int cx, int cy) { return g.Deadly(cx, cy); })) return;
            if (m_P.swim && g.Water(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) {
                VisitLoose({s.leg, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))});
                return;
            }
            if (g.Climbable(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))) &&
                ClimbOk(g, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) {
                VisitLoose({s.leg, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))});
                return;
            }
            // Past a corner's trigger in the air: on in the next leg.
            if (CornerAhead(s.leg, x, y)) return;
            if (y < -4.0f) return;
        }
    }

    // A ledge: the top of the face at column `face` within reach above the feet, with room on it.
    bool Ledge(int leg, int face, float feet) {
        if (m_P.ledgeReach <= 0.0f) return false;
        const Grid& g = G(leg);
        int top = static_cast<int>(std::floor(feet));
        while (top < g.h + 2 && g.Solid(face, top)) ++top;
        if (static_cast<float>(top) - feet > m_P.ledgeReach || static_cast<float>(top) < feet) return false;
        if (!Fits(g, face, top)) return false;
        Visit({leg, face, top});
        return true;
    }

    bool Blocked(const Grid& g, float x, float y, float height) const {
        return Touches(
            g, x, y, [&](int cx, int cy) { return g.Solid(cx, cy); }, height);
    }
    template <class F>
    bool Touches(const Grid&, float x, float y, F&& test, float height = kHeight) const {
        const int x0 = static_cast<int>(std::floor(x - kHalfWidth + 1e-4f)),
                  x1 = static_cast<int>(std::floor(x + kHalfWidth - 1e-4f));
        const int y0 = static_cast<int>(std::floor(y + 1e-4f)),
                  y1 = static_cast<int>(std::floor(y + height - 1e-4f));
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy)
                if (test(cx, cy)) return true;
        return false;
    }

    // The corner trigger stands 1.5 before the corner column and reaches the whole leg's height.
    bool PastCorner(int leg, float x, int& child) const {
        auto it = m_Children.find(leg);
        if (it == m_Children.end()) return false;
        for (int c : it->second) {
            const float at = static_cast<float>(m_Level.legs[static_cast<size_t>(c)].cornerColumn) - 1.5f;
            if (x >= at - kHalfWidth) {
                child = c;
                return true;
            }
        }
        return false;
    }
    bool CornerAhead(int leg, float x, float y) {
        int child = 0;
        if (!PastCorner(leg, x, child)) return false;
        Spot landed;
        const int row = std::max(0, static_cast<int>(std::floor(y)));
        for (int col = 0; col <= 1; ++col)
            if (FallTo(child, col, row, landed)) {
                Visit(landed);
                return true;
            }
        return true;
    }
    void Corners(const Spot& s) {
        int child = 0;
        if (!PastCorner(s.leg, static_cast<float>(s.x) + 0.5f, child)) return;
        Spot landed;
        for (int col = 0; col <= 1; ++col)
            if (FallTo(child, col, s.y, landed)) {
                Visit(landed);
                return;
            }
    }

    // A ride joins the spots near its two ends, both ways; a mover carries across its whole range.
    void Rides(const Spot& s) {
        for (const auto& [from, to] : m_Joins) {
            for (const auto& [a, b] : {std::pair{from, to}, std::pair{to, from}}) {
                const Spot* at = KeyCell(a);
                const Spot* goal = KeyCell(b);
                if (!at || !goal || at->leg != s.leg || std::abs(at->x - s.x) > kRideEndReach) continue;
                Spot landed;
                for (int dx = -kRideEndReach; dx <= kRideEndReach; ++dx)
                    if (FallTo(goal->leg, goal->x + dx, goal->y + 1, landed)) Visit(landed);
            }
        }
        for (const std::string& key : m_Movers) {
            const std::vector<Spot> cells = KeyCells(key);
            if (cells.empty() || cells[0].leg != s.leg) continue;
            int x0 = cells[0].x, x1 = cells[0].x;
            for (const Spot& c : cells) x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            if (s.x < x0 - kRideEndReach || s.x > x1 + kRideEndReach) continue;
            Spot landed;
            for (int x = x0 - kRideEndReach; x <= x1 + kRideEndReach; ++x)
                if (FallTo(s.leg, x, s.y + 2, landed)) Visit(landed);
        }
    }
    // A rope is caught at its start or, by a jump, anywhere along it within a sized jump's reach (a rise up
    // to a plain jump's, a flat distance up to the world's plain gap); once on it the hero rides to its end
    // or lets go (ClimbRelease) or jumps off anywhere after where he caught it, hanging 2 under the straight
    // line between its anchors. Blades in the way are the route's business.
    void LetGoAlongRopes(const Spot& s) {
        if (!m_P.ziplines) return;
        const int reach = static_cast<int>(kPlainCatchDistance);
        for (const ObjectEntry& e : m_Level.objects) {
            if (e.words.size() < 2 || e.words[0] != "rope") continue;
            const Spot* a = KeyCell(e.key);
            const Spot* b = KeyCell(e.words[1]);
            if (!a || !b || a->leg != s.leg || b->leg != s.leg) continue;
            const int dir = b->x >= a->x ? 1 : -1;
            const auto hangAt = [&](int x) {
                const float f =
                    b->x != a->x ? static_cast<float>(x - a->x) / static_cast<float>(b->x - a->x) : 0.0f;
                return static_cast<int>(
                           std::floor(static_cast<float>(a->y) + f * static_cast<float>(b->y - a->y))) -
                       2;
            };
            int caught = -1;
            for (int x = a->x; caught < 0 && x != b->x + dir; x += dir) {
                const int rise = hangAt(x) - s.y;
                const bool atStart = x == a->x && std::abs(x - s.x) <= kRideEndReach;
                if (atStart ||
                    (std::abs(x - s.x) <= reach && rise >= 0 && static_cast<float>(rise) <= kPlainRise))
                    caught = x;
            }
            if (caught < 0) continue;
            Spot landed;
            for (int x = caught; x != b->x + dir; x += dir) {
                if (FallTo(s.leg, x, hangAt(x), landed)) Visit(landed);
                // Jumping off it (a zipline jump) from there.
                if (Standing(G(s.leg), x, hangAt(x))) Visit({s.leg, x, hangAt(x)});
            }
            for (int dx = -kRideEndReach; dx <= kRideEndReach; ++dx)
                if (FallTo(b->leg, b->x + dx, b->y + 1, landed)) Visit(landed);
        }
    }
    std::vector<Spot> KeyCells(const std::string& key) const {
        std::vector<Spot> out;
        if (key.size() != 1) return out;
        for (size_t i = 0; i < m_Grids.size(); ++i)
            for (int y = 0; y < m_Grids[i].h; ++y)
                for (int x = 0; x < m_Grids[i].w; ++x)
                    if (m_Grids[i].At(x, y) == key[0]) out.push_back({static_cast<int>(i), x, y});
        return out;
    }
    const Spot* KeyCell(const std::string& key) {
        auto it = m_KeyCache.find(key);
        if (it == m_KeyCache.end()) {
            const std::vector<Spot> cells = KeyCells(key);
            it = m_KeyCache.emplace(key, cells.empty() ? std::vector<Spot>{} : std::vector<Spot>{cells[0]})
                     .first;
        }
        return it->second.empty() ? nullptr : &it->second[0];
    }

    const LevelSource& m_Level;
    ReachProfile m_P;
    std::vector<Grid> m_Grids;
    std::map<int, std::vector<int>> m_Children;
    std::vector<std::pair<std::string, std::string>> m_Joins;
    std::vector<std::string> m_Movers;
    std::map<std::string, std::vector<Spot>> m_KeyCache;
    std::set<Spot> m_Seen;
    std::map<Spot, Spot> m_Parent;
    Spot m_Current, m_Last;
    std::deque<Spot> m_Queue;
    Spot m_Finish;
    bool m_Done = false;
};

// Measured reach (velmar-reach): travel landing 8 lower, level, 4 higher and 8 higher.
struct ReachRow {
    const char* ability;  // the module the row needs; "" for the plain run
    float down8, flat, up4, up8;
    float rise;  // its highest rise of the feet
};
constexpr ReachRow kReachRows[] = {
    {"", 28.9f, 24.9f, 22.2f, 18.5f, 10.56f},        {"Sprint", 42.3f, 36.4f, 32.5f, 27.2f, 10.56f},
    {"Dash", 38.8f, 32.4f, 28.3f, 22.5f, 10.56f},    {"DoubleJump", 42.5f, 39.2f, 37.2f, 35.0f, 17.56f},
    {"Jetpack", 68.1f, 65.4f, 63.8f, 62.1f, 26.47f},
};

// The row's distance at a rise, straight between its measured points and held beyond them.
float DistanceAt(const ReachRow& r, float dh) {
    if (dh <= -8.0f) return r.down8;
    if (dh <= 0.0f) return r.flat + (r.down8 - r.flat) * (-dh / 8.0f);
    if (dh <= 4.0f) return r.flat + (r.up4 - r.flat) * (dh / 4.0f);
    if (dh <= 8.0f) return r.up4 + (r.up8 - r.up4) * ((dh - 4.0f) / 4.0f);
    return r.up8;
}

}  // namespace

bool GapWithinRule(const LevelSource& level, int width, int deltaHeight) {
    const std::set<std::string> a = AvailableAbilities(level);
    const float share = kRuleShare[std::clamp(level.world, 1, 3) - 1];
    const float step = level.world == 1 ? 6.0f : 8.0f;
    const bool ledge = Has(a, "EdgeClimb") || Has(a, "LedgeHang");
    const float dh = static_cast<float>(deltaHeight);
    float reach = 0.0f, rise = step;
    for (const ReachRow& r : kReachRows) {
        if (r.ability[0] != '\0' && !Has(a, r.ability)) continue;
        reach = std::max(reach, DistanceAt(r, dh));
        // A plain jump steps up at most `step`; higher rises are ledges, at most 12.5 for a plain jump.
        rise = std::max(rise, r.ability[0] == '\0' ? (ledge ? kPlainRise + kSizedLedgeReach : step)
                                                   : r.rise + (ledge ? kSizedLedgeReach : 0.0f));
    }
    if (dh > rise && !Has(a, "WallJump")) return false;
    return static_cast<float>(width) <= std::floor(share * reach);
}

std::set<std::string> AvailableAbilities(const LevelSource& level) {
    std::set<std::string> out;
    for (const char* name : kAbilities) out.insert(name);
    for (const std::string& locked : level.locks) out.erase(locked);
    for (const auto& shrine : ShrineAbilities(level)) out.insert(shrine.begin(), shrine.end());
    return out;
}

std::vector<std::set<std::string>> ShrineAbilities(const LevelSource& level) {
    std::vector<std::set<std::string>> out;
    for (const ObjectEntry& e : level.objects) {
        if (e.words.empty() || e.words[0] != "shrine") continue;
        std::set<std::string> names;
        for (size_t i = 1; i < e.words.size() && e.words[i] != "say"; ++i) names.insert(e.words[i]);
        out.push_back(std::move(names));
    }
    return out;
}

ReachProfile SizedProfile(int world, const std::set<std::string>& a) {
    ReachProfile p;
    const float share = kRuleShare[std::clamp(world, 1, 3) - 1];
    float speed = 18.8f;
    if (Has(a, "Sprint")) speed = kSprintSpeed;
    p.runSpeed = speed * share;
    if (Has(a, "DoubleJump")) p.extraRise = kHumanDoubleJumpRise - kPlainRise;
    p.ledgeReach = Has(a, "EdgeClimb") || Has(a, "LedgeHang") ? kSizedLedgeReach : 0.0f;
    p.wallClimb = Has(a, "WallJump");
    p.crouch = Has(a, "Crouch") || Has(a, "Slide");
    p.dropDown = Has(a, "DropDown");
    p.ladders = Has(a, "LadderClimb");
    p.nets = Has(a, "NetClimb");
    p.swim = Has(a, "Swim");
    p.ziplines = Has(a, "Zipline");
    return p;
}

ReachProfile BoundProfile(const std::set<std::string>& a) {
    ReachProfile p = SizedProfile(3, a);
    p.runSpeed = Has(a, "Dash") ? kDashSpeed : Has(a, "Sprint") ? kSprintSpeed : 18.8f;
    p.extraRise = std::max(Has(a, "DoubleJump") ? kRepressDoubleJumpRise - kPlainRise : 0.0f,
                           Has(a, "Jetpack") ? kJetpackRise - kPlainRise : 0.0f);
    if (p.ledgeReach > 0.0f) p.ledgeReach = kBoundLedgeReach;
    // The skip question keeps the movers' old model: along their travel, a platform that rises and sinks in
    // a wide pit is a stepping stone for a bound double jump whenever it is at the right height.
    p.platformsAlongTravel = false;
    return p;
}

ReachResult FindRoute(const LevelSource& level, const ReachProfile& profile) {
    return Search(level, profile).Run();
}

ReachReport CheckReach(const LevelSource& level) {
    ReachReport r;
    const std::set<std::string> all = AvailableAbilities(level);
    r.withinRule = FindRoute(level, SizedProfile(level.world, all));
    for (const std::set<std::string>& shrine : ShrineAbilities(level)) {
        std::set<std::string> rest = all;
        std::string names;
        for (const std::string& n : shrine) {
            rest.erase(n);
            names += (names.empty() ? "" : " ") + n;
        }
        r.shrines.push_back({names, FindRoute(level, BoundProfile(rest))});
    }
    return r;
}

}  // namespace velmar::levels
