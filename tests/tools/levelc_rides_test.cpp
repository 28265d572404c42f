// The level tool's rides, movers and plane changes: object lines keyed by grid letters, the back plane, the
// gaps they cross, and the sources it refuses.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "levelc/level_source.hpp"

namespace velmar::levels {
namespace {

using json = nlohmann::json;

// Letters in the grid rows are the keys used by the lines under `objects`. Columns count from 0
// after the left bar and rows from 0 at the bottom, so `a` sits at column 2, row 5. The positions
// and gap columns expected below follow from this drawing, so moving one letter or # can change
// several of them.
const char* kRides = R"(level 10 "Rides" world 2
stars 50 65
back depth 8
leg a
|                                              |
|  a                     b                     |
|                                              |
|     c             d      l                  |
|  S     mmm   ppp              t       F     |
|#####         ###     ####################   |
|#####         ###     ####################   |
back
|                                              |
|                                              |
|                              q     u         |
|                          ###########         |
|                          ###########         |
objects
a rope b letgo 0.75 curve (4,-2) (-4,-2)
c rope d skate
m mover (4,0) 2 ease
p path (0,0) 1 (0,5) 1.5 jump
l launch q height 6 time 1.5
t teleport u
)";

// Holds copies, so `byId` can gain entries during lookups without changing `scene`. All members
// stay empty when parsing or expanding fails.
struct Expanded {
    json scene;
    std::map<std::string, json> byId;
    Expansion expansion;
};

// Reads the written scene text back as JSON, so the tests check the tool's real output. Failures
// are recorded with EXPECT because gtest's fatal ASSERT macros need a function returning void; the
// early returns then hand back whatever is still empty.
Expanded Expand(const std::string& text) {
    std::string error;
    auto level = ParseLevel(text, "r.lvl", error);
    EXPECT_TRUE(level) << error;
    Expanded out;
    if (!level) return out;
    auto exp = ExpandLevel(*level, error);
    EXPECT_TRUE(exp) << error;
    if (!exp) return out;
    out.expansion = *exp;
    out.scene = json::parse(exp->sceneJson);
    // Each object needs a string id here; if two shared one, the later would replace the earlier.
    for (const auto& o : out.scene["objects"]) out.byId[o["id"].get<std::string>()] = o;
    return out;
}

// Returns the first component of the given type. `object` must be a JSON object: `value` throws on
// null, which is what `byId[...]` yields for a missing id. The result is a copy because `value`
// builds a temporary array that is gone once the loop ends.
json Component(const json& object, const std::string& type) {
    for (const auto& c : object.value("components", json::array()))
        if (c.value("type", "") == type) return c;
    // Null means no match, and reading a key from a const null throws, so a missing component
    // still fails the test.
    return json();
}

TEST(LevelSourceRides, RopesAreTemplatesWithTheirAnchorsCarrierAndControlPoints) {
    Expanded e = Expand(kRides);
    ASSERT_TRUE(e.byId.count("a.rope.1"));
    // Later `byId[...]` lookups may insert entries, but std::map never moves its elements, so this
    // reference stays valid.
    const json& curved = e.byId["a.rope.1"];
    EXPECT_EQ(curved["template"], "curved_zipline_rope");
    EXPECT_EQ(curved["parent"], "leg.a");
    // Overrides are checked by index here and for the rail, so their order in the scene matters.
    const json& f = curved["overrides"][0];
    EXPECT_EQ(f["type"], "CurvedZipline");
    EXPECT_EQ(f["m_LetGoDistance"], 0.75);
    EXPECT_EQ(f["m_IsSkateLine"], false);
    // Anchors at the cell centres (a at column 2, b at 24, both in row 5 from the bottom), control points
    // offset from them.
    EXPECT_EQ(e.byId[f["m_Anchor1"]["ref"]]["position"], json::parse("[2.5, 5.5, 0.0]"));
    EXPECT_EQ(e.byId[f["m_Anchor2"]["ref"]]["position"], json::parse("[24.5, 5.5, 0.0]"));
    // `curve (4,-2) (-4,-2)` gives one offset per anchor: (2.5 + 4, 5.5 - 2) = (6.5, 3.5) from a,
    // and (24.5 - 4, 5.5 - 2) = (20.5, 3.5) from b.
    EXPECT_EQ(e.byId[f["m_BP1"]["ref"]]["position"], json::parse("[6.5, 3.5, 0.0]"));
    EXPECT_EQ(e.byId[f["m_BP2"]["ref"]]["position"], json::parse("[20.5, 3.5, 0.0]"));
    // Uses `count` because `byId[...]` would insert a null entry for a missing id instead of
    // reporting it.
    EXPECT_TRUE(e.byId.count(f["m_ColPointTransform"]["ref"].get<std::string>()));

    // The second rope line has no `curve`, so the straight template is expected. Its `skate` shows
    // in the name, the flag and the added renderer override.
    const json& rail = e.byId["a.rope.2"];
    EXPECT_EQ(rail["template"], "zipline_rope");
    EXPECT_EQ(rail["name"], "SkateLine");
    EXPECT_EQ(rail["overrides"][0]["type"], "Zipline");
    EXPECT_EQ(rail["overrides"][0]["m_IsSkateLine"], true);
    EXPECT_EQ(rail["overrides"][1]["type"], "LineRenderer") << "a rail looks like steel";
}

TEST(LevelSourceRides, MoversArePlatformsOverTheirCells) {
    Expanded e = Expand(kRides);
    const json& shuttle = e.byId["a.mover.1"];
    // The mmm cells (columns 8-10, row 2 from the bottom): a plank at the top of the row, its base half the
    // travel on.
    EXPECT_EQ(shuttle["scale"], json::parse("[3.0, 0.5, 4.0]"));
    // The cells' centre is x = 9.5 and half of the travel (4,0) adds 2, giving 11.5. The row's top
    // is y = 3, so a plank 0.5 thick has its centre at 2.75.
    EXPECT_EQ(shuttle["position"], json::parse("[11.5, 2.75, 0.0]"));
    EXPECT_EQ(shuttle["colliders"][0]["body"], "kinematic");
    const json m = Component(shuttle, "Mover");
    // The travel of 4 is stored as 2 to either side of that midpoint, and the line's 2 seconds as
    // a speed of 1 / 2.
    EXPECT_EQ(m["m_MaxDistance"], 2.0);
    EXPECT_EQ(m["m_MovementSpeed"], 0.5);
    EXPECT_EQ(m["m_Direction"], json::parse("[4.0, 0.0, 0.0]"));
    EXPECT_EQ(m["m_MoveCurve"]["m_PostWrapMode"], "PingPong");
    EXPECT_EQ(m["m_MoveCurve"]["m_Keys"][0]["outTangent"], 0) << "ease";
    const json p = Component(e.byId["a.path.1"], "RunnerDemoPathMover");
    // The path line holds an offset and a time per node: (0,0) 1, then (0,5) 1.5. Its closing
    // `jump` is expected as the reset after the last node.
    EXPECT_EQ(p["m_Nodes"].size(), 2u);
    EXPECT_EQ(p["m_Nodes"][1]["m_Position"], json::parse("[0.0, 5.0, 0.0]"));
    EXPECT_EQ(p["m_Nodes"][1]["m_Duration"], 1.5);
    EXPECT_EQ(p["m_ResetAfterLastNode"], true);
}

TEST(LevelSourceRides, PlaneChangesReachTheBackPlaneAndBack) {
    Expanded e = Expand(kRides);
    ASSERT_TRUE(e.byId.count("leg.a.back"));
    EXPECT_EQ(e.byId["leg.a.back"]["parent"], "leg.a");
    // The back plane is a child of the leg, so `back depth 8` becomes a local z of 8 and objects
    // inside the plane keep z = 0.
    EXPECT_EQ(e.byId["leg.a.back"]["position"], json::parse("[0.0, 0.0, 8.0]"));
    EXPECT_TRUE(e.byId.count("a.back.solid.1")) << "the back plane's ground";
    const json& launch = e.byId["a.launch.1"];
    EXPECT_TRUE(launch["colliders"][0]["isTrigger"]);
    EXPECT_EQ(launch["scale"][1], 4.0) << "at least 4 tall";
    const json l = Component(launch, "PlaneLaunchTrigger");
    EXPECT_EQ(l["m_LaunchHeight"], 6.0);
    EXPECT_EQ(l["m_Duration"], 1.5);
    const json& goal = e.byId[l["m_Goal"]["ref"]];
    EXPECT_EQ(goal["parent"], "leg.a.back");
    // q is at column 30, so x = 30.5. The back ground is two rows high, and the goal lies 1 above
    // its top: 2 + 1 = 3.
    EXPECT_EQ(goal["position"], json::parse("[30.5, 3.0, 0.0]")) << "standing on the back ground";
    // The door in the front plane leads to u in the back.
    const json t = Component(e.byId["a.teleport.1"], "PlaneTeleportTrigger");
    EXPECT_EQ(e.byId[t["m_Goal"]["ref"]]["parent"], "leg.a.back");
    // The flight's arc is drawn in the launch's leg, ending at the goal's depth.
    const json arc = Component(e.byId["a.launch.1.arc"], "LineRenderer");
    EXPECT_EQ(arc["m_UseWorldSpace"], false);
    // The points are local to the leg, so the last z equals the back depth of 8 rather than the 0
    // the goal has within its own plane.
    EXPECT_EQ(arc["m_Positions"].back()[2], 8.0);
}

TEST(LevelSourceRides, GapsThatARideCrossesAreInReach) {
    Expanded e = Expand(kRides);
    // Keyed by the last ground column before each gap. A gap that was not found reads as an empty
    // string and fails the comparison.
    std::map<int, std::string> crossed;
    for (const Gap& g : e.expansion.gaps)
        if (g.leg == "a") crossed[g.fromColumn] = g.bridgedBy;
    // Columns 5-13 are open here. The mover's cells 8-10 hang in the same gap, yet the rope is the
    // ride that must be named.
    EXPECT_EQ(crossed[4], "rope") << "the curved rope spans the first gap";
    EXPECT_EQ(crossed[16], "rope") << "and the rail the second";
    // A gap too wide for world 2's plain jump is in reach when a rope crosses it, and only then (with the
    // moves that jump farther locked).
    const std::string wide =
        "level 10 \"W\" world 2\nstars 50 65\nlock Sprint Dash DoubleJump Jetpack\nleg a\n"
        "| a                        b   |\n"
        "|S                          F  |\n"
        "|###                        ###|\n";
    // The same grid runs without and with the rope line, so only the rope can account for the
    // change in reach.
    for (const bool rope : {false, true}) {
        Expanded w = Expand(wide + (rope ? "objects\na rope b\n" : ""));
        // Fatal, because the next lines index `gaps[0]`.
        ASSERT_EQ(w.expansion.gaps.size(), 1u);
        EXPECT_EQ(w.expansion.gaps[0].withinReach, rope);
        EXPECT_EQ(w.expansion.gaps[0].bridgedBy, rope ? "rope" : "");
    }
}

TEST(LevelSourceRides, AGapBetweenTwoLinkedPadsIsInReachPoweredOrNot) {
    // A chasm no unlocked jump clears; a pad before it sends the hero to a pad beyond it (a switch powers
    // the first).
    const std::string wide =
        "level 20 \"P\" world 3\nstars 50 65\nlock Sprint Dash DoubleJump Jetpack WallRun WallClimb\nleg a\n"
        "|S p                             q F |\n"
        "|#####                          #####|\n";
    struct Case {
        const char* pads;
        bool bridged;
    };
    // The cases are no pads, a first pad that starts `off`, and one that starts powered. An `off`
    // pad must still count as a bridge.
    for (const Case& c : {Case{"", false}, Case{"p pad instant to q off\nq pad button to p\n", true},
                          Case{"p pad instant to q\nq pad button to p\n", true}}) {
        // An empty `pads` string starts with the terminator, so `*c.pads` is false and the
        // `objects` heading is left out too.
        Expanded w = Expand(wide + (*c.pads ? "objects\n" + std::string(c.pads) : ""));
        ASSERT_EQ(w.expansion.gaps.size(), 1u) << c.pads;
        EXPECT_EQ(w.expansion.gaps[0].withinReach, c.bridged) << c.pads;
        EXPECT_EQ(w.expansion.gaps[0].bridgedBy, c.bridged ? "pad" : "") << c.pads;
    }
}

TEST(LevelSourceRides, RefusesRidesItCannotBuildNamingFileAndLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const std::string head = "level 10 \"R\" world 2\nstars 50 65\n";
    const std::string grid = "leg a\n|S  a   b  m m  F|\n|#################|\nobjects\n";
    // clang-format off
    const std::vector<Case> cases = {
        {"unknown anchor", head + grid + "a rope z\n", "r.lvl:7: a rope's anchor 'z' must mark exactly one cell of the grid, found 0"},
        {"bad offsets", head + grid + "a rope b curve (1, 2) (3,4)\n", "r.lvl:7: unexpected \"curve\" in the rope line"},
        {"broken platform", head + grid + "m mover (2,0) 1\n", "r.lvl:7: the cells of 'm' must form one rectangle"},
        {"mover syntax", head + "leg a\n|S mm F|\n|######|\nobjects\nm mover 2 1\n", "r.lvl:7: expected: KEY mover (dx,dy) SECONDS [ease]"},
        {"no goal", head + grid + "a launch q\n", "r.lvl:7: a goal 'q' must mark exactly one cell"},
        {"goal in another leg", head + "leg a\n|S l F|\n|#####|\nleg b from a at 4 turn 90\n|  q |\n|####|\nobjects\nl launch q\n",
         "r.lvl:10: the goal 'q' must lie in the same leg"},
        {"back rows without a depth", head + "leg a\n|S F|\n|###|\nback\n|###|\n", "r.lvl:6: back rows need a \"back depth D\" line"},
        {"back plane in the front one", head + "back depth 2\nleg a\n|S F|\n|###|\nback\n|###|\n", "r.lvl:7: the back depth must be at least 4"},
        {"start in the back", head + "back depth 8\nleg a\n|  F|\n|###|\nback\n|S  |\n|###|\n", "the start S must be in the first leg's front rows"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto level = ParseLevel(c.text, "r.lvl", error);
        // A fault may surface in either stage, and both report through the same `error`. If both
        // succeed, it holds no message and the search below fails the test.
        if (level) ExpandLevel(*level, error);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(LevelSourceRides, ACourseBecomesItsOwnScene) {
    std::string error;
    auto level =
        ParseLevel("course rides \"Rides\" world 2\nstars 40 60\nleg a\n|S  F|\n|####|\n", "c.lvl", error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->course, "rides");
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    // The scene name is `course_` plus the name from the header, here `rides`.
    EXPECT_EQ(json::parse(exp->sceneJson)["name"], "course_rides");
    // The slash breaks the rule for course names, and parsing alone must refuse it.
    EXPECT_FALSE(ParseLevel("course ri/des \"R\" world 2\nstars 4 6\n", "c.lvl", error));
    EXPECT_NE(error.find("a course name is letters, digits and '_'"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmar::levels
