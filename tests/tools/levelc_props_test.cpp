// The level tool's props: the cells and object lines it expands, the scene they make (it loads and starts
// without an error), and the faults in a source it reports with their file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "game/custom_teleporter.hpp"
#include "game/game_prefs.hpp"
#include "game/simple_collectible_script.hpp"
#include "levelc/level_source.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar::levels {
namespace {

// Both scene tests below read this source, and their numbers come from its cells: a column is one
// unit wide, counted from 0 at the left, and the bottom row spans heights 0 to 1, so things on the
// two-row floor stand at 2. Moving a cell or adding a row changes the expected positions. Letters
// such as k or p in the grid are explained by the line of the same letter under "objects".
const char* kProps = R"(level 14 "Props" world 2
stars 50 65
leg a
|                                                            t         |
|              *1                          G                 t   ll    |
|  S   k KKK         q   p     ff  z   s   G  *2 r   *3  *4  t       F |
|#############TTTT############################### #####################|
|#############    ############################### #####################|
leg b from a at 66 turn +90 time 0.6 off
|     |
|#####|
objects
k enemy "Boar" patrol -2..+3 speed 0.4
p pad button to q
q pad instant to p off any
s switch q
z light scale 3
r rock
t tree
l floatie (0,4) 2
*1 collect Type5 gate G corner b
*2 collect Type1 rock r
*3 collect Type3 tree t
*4 collect Type2 fires
)";

using ojson = nlohmann::ordered_json;

// Parses and expands the source, hands back the scene text through sceneJson and indexes its
// objects by id. It returns a value, so it can't use the ASSERT macros, which need a void
// function; a failure is recorded with EXPECT and gives an empty map, with sceneJson left as it
// was. Callers check for the empty map first.
std::map<std::string, ojson> Expand(const char* source, std::string& sceneJson) {
    std::string error;
    auto level = ParseLevel(source, "props.lvl", error);
    EXPECT_TRUE(level) << error;
    if (!level) return {};
    auto exp = ExpandLevel(*level, error);
    EXPECT_TRUE(exp) << error;
    if (!exp) return {};
    sceneJson = exp->sceneJson;
    std::map<std::string, ojson> byId;
    const ojson parsed = ojson::parse(sceneJson);
    for (const auto& o : parsed["objects"]) byId[o["id"].get<std::string>()] = o;
    return byId;
}

// Gives the first component of the type, or nullptr. The pointer leads into o, so it holds only as
// long as that object does.
const ojson* ComponentOf(const ojson& o, const std::string& type) {
    // Looking up an unknown id with byId[...] inserts a null value; this check turns that, like an
    // object without components, into nullptr.
    if (!o.contains("components")) return nullptr;
    for (const auto& c : o["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

TEST(LevelProps, CellsAndObjectLinesExpandToTheirProps) {
    std::string scene;
    auto byId = Expand(kProps, scene);
    ASSERT_FALSE(byId.empty());
    // A run of T is one door, hinged at its left end, its top flush with the row's top.
    ASSERT_TRUE(byId.count("a.trapdoor.1"));
    // Thirteen floor cells come before the first T, so the hinge is at x 13; the row spans heights
    // 1 to 2, so the top is at 2.
    EXPECT_EQ(byId["a.trapdoor.1"]["position"], ojson::parse("[13.0, 2.0, 0.0]"));
    EXPECT_NE(ComponentOf(byId["a.trapdoor.1"], "TrapDoorDemo"), nullptr);
    // Four T cells side by side must not start a second door.
    EXPECT_FALSE(byId.count("a.trapdoor.2"));
    // A run of K is one spike bed; its spikes are the part that kills, rises and sinks.
    ASSERT_TRUE(byId.count("a.spiketrap.1.spikes"));
    EXPECT_EQ(byId["a.spiketrap.1.spikes"]["name"], "Needle");
    for (const char* c : {"SpikeTrapDemo", "DeathTrigger", "AnimatedOffset", "Animator"})
        EXPECT_NE(ComponentOf(byId["a.spiketrap.1.spikes"], c), nullptr) << c;
    // Each fire cell is a fire.
    EXPECT_TRUE(byId.count("a.fire.1"));
    EXPECT_TRUE(byId.count("a.fire.2"));
    EXPECT_EQ(byId["a.fire.1"]["name"], "Eff_Fire");
    // The enemy starts where it is drawn, half way along its patrol, on the floor.
    const ojson& boar = byId["k.enemy"];
    EXPECT_EQ(boar["template"], "boar");
    // k is in column 6, whose middle is 6.5.
    EXPECT_EQ(boar["position"], ojson::parse("[6.5, 2.0, 0.0]"));
    // The offsets count from the drawn cell: 6.5 - 2 = 4.5 here, and 6.5 + 3 = 9.5 for the other
    // end.
    EXPECT_EQ(boar["overrides"][0]["back"], ojson::parse("[4.5, 2.0, 0.0]"));
    EXPECT_EQ(boar["overrides"][0]["forth"], ojson::parse("[9.5, 2.0, 0.0]"));
    // The start as a share of the way from back to forth: (6.5 - 4.5) / (9.5 - 4.5) = 0.4.
    EXPECT_NEAR(boar["overrides"][0]["phase"].get<float>(), 0.4f, 1e-6f);
    // Pads name each other; "off" waits for its switch, "any" sends anything.
    const ojson& p = *ComponentOf(byId["p.pad"], "CustomTeleporter");
    EXPECT_EQ(p["buttonName"], "TeleportEnter");
    // Without "any" on its line a pad is limited to the Player tag; q has the word, so its tag
    // below is empty.
    EXPECT_EQ(p["objectTag"], "Player");
    EXPECT_EQ(p["destinationPad"][0]["ref"], "q.pad");
    const ojson& q = *ComponentOf(byId["q.pad"], "CustomTeleporter");
    EXPECT_EQ(q["teleportPadOn"], false);
    EXPECT_EQ(q["objectTag"], "");
    EXPECT_EQ((*ComponentOf(byId["s.switch"], "TurnOnTeleporter"))["Teleporter"]["ref"], "q.pad");
    // The brazier's flame flickers.
    EXPECT_EQ((*ComponentOf(byId["z.light.flame"], "FlickeringLight"))["scale"], 3.0);
    // Collectibles point at what their events act on.
    const ojson& gateGem = byId["collect.1"]["overrides"][0];
    EXPECT_EQ(gateGem["gate"]["ref"], "G.gate");
    EXPECT_EQ(gateGem["gateParticle"]["ref"], "G.gate.glow");
    EXPECT_EQ(gateGem["worldTurnPoint"]["ref"], "b.corner");
    // Leg b is declared "off", and the corner the gem refers to is in the scene but inactive.
    EXPECT_EQ(byId["b.corner"]["active"], false);
    EXPECT_EQ(byId["collect.2"]["overrides"][0]["rock"]["ref"], "r.rock");
    EXPECT_EQ(byId["collect.3"]["overrides"][0]["shajara"]["ref"], "t.tree");
    // The *4 line says only "fires" and names no letter; it gets both f cells of the grid.
    EXPECT_EQ(byId["collect.4"]["overrides"][0]["fireParticles"].size(), 2u);
    // The 2 at the end of the floatie's line comes out as a speed of 0.5, not as 2.
    EXPECT_EQ(byId["l.floatie"]["components"][0]["m_Speed"], 0.5);
}

TEST(LevelProps, TheSceneLoadsAndStartsWithoutAnError) {
    std::string scene;
    ASSERT_FALSE(Expand(kProps, scene).empty());
    const std::string path = testing::TempDir() + "level_props.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine reads it.
    std::ofstream(path) << scene;
    Log::SetEchoToStderr(false);
    // The log is shared by the whole process; clearing it keeps lines from earlier tests out of
    // the error check below, which then covers loading as well as running.
    Log::Clear();
    Engine engine;
    // The enemy is emitted as a reference to the "boar" template, so the loader has to know where
    // templates are.
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    UseUi(engine);
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    // On failure the last log line is shown as the reason; the empty check is there because back()
    // needs at least one line.
    ASSERT_TRUE(engine.LoadSceneFile(path)) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    // Thirty frames of 1/60 second run half a second of play, so faults in starting and updating
    // also reach the log.
    for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60.0);
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    Scene& s = engine.GetActiveScene();
    EXPECT_EQ(s.FindObjectsWithTag("enemy").size(), 1u);
    // One for each of *1 to *4.
    EXPECT_EQ(s.FindComponents<SimpleCollectibleScript>().size(), 4u);
    EXPECT_EQ(s.FindComponents<CustomTeleporter>().size(), 2u);
    std::remove(path.c_str());
}

// Puts one faulty object line at a time into a small level that is otherwise the same, apart from
// the grid row that places its letters, and compares the start of the error.
TEST(LevelProps, BadLinesNameTheFileLineAndFault) {
    struct Case {
        const char* objects;
        const char* grid;  // the row above the floor
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"k enemy \"Bear\" patrol -2..2", "  S  k    F", "props.lvl:8: an enemy is a \"Boar\" or a \"Wolf\", not \"Bear\""},
        {"k enemy \"Boar\" patrol 2..2", "  S  k    F", "props.lvl:8: a patrol runs between two different offsets"},
        {"k enemy \"Boar\" patrol -2..2", "  S  k k  F", "props.lvl:8: \"k\" is in the grid 2 times; it must be once"},
        {"m enemy \"Boar\" patrol -2..2", "  S  k    F", "props.lvl:8: \"m\" is in no leg's grid"},
        {"p pad instant to q", "  S  p    F", "props.lvl:8: \"q\" is no pad of this level"},
        {"p pad sometimes to p", "  S  p    F", "props.lvl:8: a pad is instant, delayed SECONDS or button"},
        {"*1 collect Type5", "  S *1    F", "props.lvl:8: Type5 acts on a gate: name it on the line"},
        {"*1 collect Type7 gate G", "  S *1 G  F", "props.lvl:8: a collectible's type is NoType or Type1 to Type6"},
        {"*1 collect Type1 rock k", "  S *1 k  F", "props.lvl:8: \"k\" is no rock of the objects list"},
        {"*1 collect Type3 tree t corner z", "  S *1 t  F", "props.lvl:8: \"t\" is no tree"},
        {"G gate", "  S  G    F", "props.lvl:8: \"G\" is a cell of its own and cannot name a gate"},
        {"T sign \"Mind the step\"", "  S  T    F", "props.lvl:8: \"T\" is a cell of its own and cannot name a sign"},
        {"x launch to back", "  S  x    F", "props.lvl:8: \"x\" is a cell of its own and cannot name a launch"},
        {"r rock", "  S  r r  F", "props.lvl:8: the cells of \"r\" do not make one rectangle"},
        {"s zipline 3", "  S  s    F", "props.lvl:8: unknown object \"zipline\" for \"s\""},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The cases share the same checks, so a failure needs the object line to tell which one it
        // was.
        SCOPED_TRACE(c.objects);
        const std::string source = std::string("level 14 \"Props\" world 2\nstars 50 65\nleg a\n|") + c.grid +
                                   "|\n|###########|\nobjects\n\n" + c.objects + "\n";
        std::string error;
        auto level = ParseLevel(source, "props.lvl", error);
        // These sources must still parse: the faults are ones that ExpandLevel finds when it
        // matches object lines to the grid and to each other.
        ASSERT_TRUE(level) << error;
        EXPECT_FALSE(ExpandLevel(*level, error));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: file, line and fault must come first, and more text may follow.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace velmar::levels
