/*
 * Tests how scene text in JSON becomes objects and components, and how input with an error yields
 * no scene and one message. Widget reflects fields of several kinds, so a test can write a scene
 * as text, read it with ReadSceneText and compare the fields, or call UseSceneFiles and load the
 * same kind of text through the engine. Creation hooks run only on the second path, and the
 * counters in Widget make that difference visible. Each test gets its own engine, but the log is
 * static and must be cleared between tests.
 */
#include "platform/scene_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {
namespace {

// kModeNames lists the names in the order of these enumerators, so "Fly" at index 1 pairs with
// Mode::Fly. A new mode needs its name at the same position.
enum class Mode { Walk, Fly };
constexpr std::string_view kModeNames[] = {"Walk", "Fly"};
// The argument's value is ignored: its type alone selects this overload, so every reflected enum
// type can have its own list of names.
std::span<const std::string_view> EnumNames(Mode) { return kModeNames; }

// Not a component, only a struct with its own Reflect, which lets it be an element of a reflected
// vector. An element that leaves out "weight" keeps 1.0.
struct Slot {
    std::string name;
    float weight = 1.0f;
    void Reflect(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("weight", weight);
    }
};

// The strings given to Field are the keys a scene file must use, so renaming one breaks the scene
// texts below. Keys that are left out keep the initial values here. labelGiven and created are not
// reflected: they only record what the hooks saw.
class Widget : public Component {
public:
    float m_Speed = 3.5f;
    int m_Count = 2;
    bool m_Flag = false;
    std::string m_Label = "none";
    Vec3 m_Offset;
    Mode m_Mode = Mode::Walk;
    std::vector<Slot> m_Slots;
    Ref<SceneObject> m_Target;
    Ref<Widget> m_Other;
    // Starts true so that a false after loading can only come from OnLoadedFromData. Object A
    // gives no m_Label and must end up false; B gives "bee" and must read true.
    bool labelGiven = true;
    // 0 means OnCreate has not run, 1 that it ran with m_Other unset, 2 that it ran with m_Other
    // already resolved.
    int created = 0;

    void Reflect(FieldVisitor& v) override {
        v.Field("m_Speed", m_Speed);
        v.Field("m_Count", m_Count);
        v.Field("m_Flag", m_Flag);
        v.Field("m_Label", m_Label);
        v.Field("m_Offset", m_Offset);
        v.Field("m_Mode", m_Mode);
        v.Field("m_Slots", m_Slots);
        v.Field("m_Target", m_Target);
        v.Field("m_Other", m_Other);
    }
    void OnLoadedFromData(const FieldPresence& given) override { labelGiven = given.Has("m_Label"); }
    void OnCreate() override {
        // Every reference is resolved before any creation hook runs.
        created = m_Other ? 2 : 1;
    }
};
VELMAR_REGISTER_COMPONENT(Widget);

class SceneFileTest : public ::testing::Test {
protected:
    // Log lines outlive a test because the log belongs to no engine. Without the clear, lines from
    // an earlier test could be counted in a later one.
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
    }
    Engine engine;
};

TEST_F(SceneFileTest, LoadsObjectsFieldsAndReferences) {
    // Parents and refs use ids ("root", "b"), while FindObject below uses names ("World", "B"). A
    // refers to "b" before that object appears in the text, so references can't be settled in a
    // single pass from top to bottom.
    const std::string text = R"({"name": "demo", "objects": [
        {"id": "root", "name": "World", "layer": "Ignore Raycast", "position": [1, 2, 3]},
        {"id": "a", "name": "A", "parent": "root", "tag": "Player", "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Widget", "id": "wa", "m_Speed": 7, "m_Mode": "Fly", "m_Offset": [1, 0, 0],
                         "m_Slots": [{"name": "x"}, {"name": "y", "weight": 0.5}],
                         "m_Target": {"ref": "root"}, "m_Other": {"ref": "b"}}]},
        {"id": "b", "name": "B", "active": false, "components": [{"type": "Widget", "m_Label": "bee", "enabled": false}]}
    ]})";
    std::string error;
    auto scene = ReadSceneText(engine, text, "demo.json", 5, error);
    ASSERT_TRUE(scene) << error;
    SceneObject* a = scene->FindObject("A");
    ASSERT_NE(a, nullptr);
    auto* w = a->GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_Speed, 7.0f);
    EXPECT_EQ(w->m_Count, 2);  // default kept
    EXPECT_EQ(w->m_Mode, Mode::Fly);
    ASSERT_EQ(w->m_Slots.size(), 2u);
    // The first slot gives only a name, so its weight is the default from Slot.
    EXPECT_EQ(w->m_Slots[0].weight, 1.0f);
    EXPECT_EQ(w->m_Slots[1].weight, 0.5f);
    EXPECT_EQ(w->m_Target.Get(), scene->FindObject("World"));
    EXPECT_FALSE(w->labelGiven);
    EXPECT_EQ(a->GetTag(), "Player");
    // The layer is written by name in the file and comes out as the number 2.
    EXPECT_EQ(scene->FindObject("World")->GetLayer(), 2);
    // A gives no position of its own, so it sits at its parent's position [1, 2, 3]. Its own
    // rotation and scale don't move its origin.
    EXPECT_NEAR(a->GetPosition().x, 1.0f, 1e-6f);
    EXPECT_EQ(a->GetParent(), scene->FindObject("World"));
    auto* wb = scene->FindObject("B")->GetComponent<Widget>();
    // The ref names the object "b", yet m_Other needs a Widget: the reader picks the component of
    // that type on the object.
    EXPECT_EQ(w->m_Other.Get(), wb);
    EXPECT_TRUE(wb->labelGiven);
    EXPECT_FALSE(wb->IsEnabled());
    EXPECT_EQ(w->created, 0);  // no hook runs while loading

    const std::string path = ::testing::TempDir() + "/velmar_demo.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine opens it.
    std::ofstream(path) << text;
    engine.SetBuildList({{"demo", path}});
    UseSceneFiles(engine);
    ASSERT_TRUE(engine.LoadScene("demo"));
    EXPECT_EQ(engine.GetActiveScene().GetName(), "demo");
    EXPECT_EQ(engine.GetActiveScene().GetBuildIndex(), 0);
    auto* live = engine.GetActiveScene().FindObject("A")->GetComponent<Widget>();
    // The value 2 shows that B's widget was already resolved when A's OnCreate ran, though B comes
    // later in the file.
    EXPECT_EQ(live->created, 2);
}

// Every case is tried twice: as text, which must return no scene and an error containing the
// expected part, and as a file through the engine, which must return false, log exactly one line
// and leave the active scene in place.
TEST_F(SceneFileTest, BadFilesAreRejectedWholeWithOneMessage) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // part of the message
    };
    // Expected messages name the object by id and the field by path, down to an array index as in
    // "Widget.m_Slots[0].weight". In the cycle case a goes under c and b under a without trouble;
    // putting c under b would close the ring, so the message blames "c".
    const Case cases[] = {
        {"syntax", R"({"name": "x", "objects": [)", "bad.json: syntax error"},
        {"unknown type", R"({"objects": [{"id": "o", "components": [{"type": "Nope"}]}]})",
         "object \"o\" field \"components[0].type\": unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"id": "o", "components": [{"type": "Widget", "m_Sped": 1}]}]})",
         "object \"o\" field \"Widget.m_Sped\": unknown field"},
        {"wrong value type", R"({"objects": [{"id": "o", "components": [{"type": "Widget", "m_Speed": "fast"}]}]})",
         "field \"Widget.m_Speed\": expected a number"},
        {"wrong array element", R"({"objects": [{"id": "o", "components": [{"type": "Widget", "m_Slots": [{"weight": true}]}]}]})",
         "field \"Widget.m_Slots[0].weight\": expected a number"},
        {"dangling reference", R"({"objects": [{"id": "o", "components": [{"type": "Widget", "m_Target": {"ref": "ghost"}}]}]})",
         "dangling reference: no object or component has the id \"ghost\""},
        {"reference without the component", R"({"objects": [{"id": "p"}, {"id": "o", "components": [{"type": "Widget", "m_Other": {"ref": "p"}}]}]})",
         "object \"p\" has no component of the type this field needs"},
        {"duplicate id", R"({"objects": [{"id": "o"}, {"id": "o"}]})", "duplicate id \"o\""},
        {"unknown parent", R"({"objects": [{"id": "o", "parent": "q"}]})", "field \"parent\": no object has the id \"q\""},
        {"parent cycle", R"({"objects": [{"id": "a", "parent": "c"}, {"id": "b", "parent": "a"}, {"id": "c", "parent": "b"}]})",
         "object \"c\" field \"parent\": \"b\" is inside this object (a cycle)"},
        {"unknown layer", R"({"objects": [{"id": "o", "layer": "Nowhere"}]})", "no layer is named \"Nowhere\""},
        {"bad enum", R"({"objects": [{"id": "o", "components": [{"type": "Widget", "m_Mode": "Swim"}]}]})",
         "unknown value \"Swim\""},
        {"unknown object key", R"({"objects": [{"id": "o", "colour": 1}]})", "field \"colour\": unknown object key"},
    };
    // The running scene stays as it was after every failed load.
    Scene& before = engine.ResetToEmptyScene("keep");
    // This object shows that a failed load neither empties nor replaces the running scene; the
    // scene's name alone would not show lost objects.
    before.CreateObject("survivor");
    UseSceneFiles(engine);
    for (const Case& c : cases) {
        std::string error;
        auto scene = ReadSceneText(engine, c.text, "bad.json", 0, error);
        EXPECT_FALSE(scene) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        const std::string path = ::testing::TempDir() + "/velmar_bad.json";
        std::ofstream(path) << c.text;
        // Cleared right before the load, so the count of one below belongs to this load and not to
        // an earlier case.
        Log::Clear();
        EXPECT_FALSE(engine.LoadSceneFile(path)) << c.name;
        EXPECT_EQ(Log::Lines().size(), 1u) << c.name;
        EXPECT_EQ(engine.GetActiveScene().GetName(), "keep");
        EXPECT_NE(engine.GetActiveScene().FindObject("survivor"), nullptr);
    }
}

// Loads a second scene over a running one. Only "stopwatch" is marked persistent; its child must
// travel with it, "gone" must be destroyed, and a time scale of 0 must return to 1.
TEST_F(SceneFileTest, PersistentObjectsSurviveLoadsAndTimeScaleResets) {
    const std::string path = ::testing::TempDir() + "/velmar_next.json";
    std::ofstream(path) << R"({"name": "next", "objects": [{"id": "n"}]})";
    engine.SetBuildList({{"next", path}});
    UseSceneFiles(engine);
    SceneObject* keep = engine.GetActiveScene().CreateObject("stopwatch");
    keep->SetPersistent(true);
    SceneObject* child = engine.GetActiveScene().CreateObject("child", keep);
    SceneObject* gone = engine.GetActiveScene().CreateObject("gone");
    // After the load the raw pointer "gone" no longer points to a live object, so its fate can
    // only be asked through a Ref.
    Ref<SceneObject> goneRef(gone);
    engine.GetClock().SetTimeScale(0.0f);
    ASSERT_TRUE(engine.LoadScene(0));
    // Comparing addresses proves that the object itself moved to the new scene, not a copy, so
    // pointers held to it stay good.
    EXPECT_EQ(engine.GetActiveScene().FindObject("stopwatch"), keep);
    EXPECT_EQ(keep->GetChild(0), child);
    EXPECT_EQ(&keep->GetScene(), &engine.GetActiveScene());
    EXPECT_TRUE(goneRef.IsMissing());
    EXPECT_EQ(engine.GetClock().GetTimeScale(), 1.0f);
}

// A template placed with overrides: fields and the enabled flag of the root's components change for this
// copy only.
TEST_F(SceneFileTest, TemplateOverridesSetFieldsAndTheEnabledFlag) {
    // The template name "gadget" is looked up as gadget.json in this directory, which is passed to
    // both reads.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "velmar_override_templates";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "gadget.json")
        << R"({"objects": [{"id": "g", "components": [{"type": "Widget", "enabled": false, "m_Count": 4}]}]})";
    std::string error;
    auto scene = ReadSceneText(engine, R"({"objects": [
        {"id": "plain", "template": "gadget"},
        {"id": "on", "template": "gadget", "overrides": [{"type": "Widget", "enabled": true, "m_Count": 7}]}]})",
                               "gadgets.json", 0, error, {.templateDirectory = dir.string()});
    // The number 1 must not pass as true: "enabled" takes only a JSON boolean, in overrides too.
    auto bad = ReadSceneText(engine, R"({"objects": [
        {"id": "odd", "template": "gadget", "overrides": [{"type": "Widget", "enabled": 1}]}]})",
                             "odd.json", 0, error, {.templateDirectory = dir.string()});
    ASSERT_TRUE(scene) << error;
    // The placed object is found as "g", the id inside the template, and not under the placement's
    // id "plain".
    const Widget* plain = scene->FindObject("g")->GetComponent<Widget>();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->IsEnabled());
    EXPECT_EQ(plain->m_Count, 4);
    // Counting over the whole scene shows that the override reached one copy only: "on" is enabled
    // with 7, while "plain" keeps the template's disabled flag and 4.
    int enabled = 0;
    for (SceneObject* o : scene->GetObjects())
        if (const Widget* w = o->GetComponent<Widget>(); w && w->IsEnabled()) {
            ++enabled;
            EXPECT_EQ(w->m_Count, 7);
        }
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(bad);
    EXPECT_NE(
        error.find("odd.json: object \"odd\" field \"overrides.Widget.enabled\": expected true or false"),
        std::string::npos)
        << error;
}

}  // namespace
}  // namespace velmar
