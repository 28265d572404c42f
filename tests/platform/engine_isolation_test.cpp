// Two engines in one process share nothing: handles, clocks, loader options, art and class-wide fields
// belong to the engine that made them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/render/art_library.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

class Sleeper : public Component {
public:
    Ref<Sleeper> other;  // a sleeper of the other engine, woken from this one's sequence
    bool done = false;

    Sequence Nap() {
        co_await WaitSeconds{0.5};
        done = true;
    }
    Sequence WakeOtherThenNap() {
        if (Sleeper* o = other.Get()) o->StartSequence(o->Nap());
        co_await WaitSeconds{0.5};
        done = true;
    }
};

class Tagged : public Component {
public:
    std::string m_Tag;
    void Reflect(FieldVisitor& v) override { v.Field("m_Tag", m_Tag); }
};
VELMAR_REGISTER_COMPONENT(Tagged);

// A class's shared fields, as game classes publish them.
struct Published {
    static Ref<SceneObject> last;
    static bool armed;
};
Ref<SceneObject> Published::last;
bool Published::armed = true;
VELMAR_CLASS_WIDE_FIELD(Published::last);
VELMAR_CLASS_WIDE_VALUE(Published::armed, true);

TEST(EngineIsolation, HandlesOfOneEngineNeverReachTheOthersObjects) {
    Engine a;
    Engine b;
    SceneObject* inA = a.GetActiveScene().CreateObject("in a");
    SceneObject* inB = b.GetActiveScene().CreateObject("in b");
    // Both tables hand out their first slot: the table tells the two handles apart.
    ASSERT_EQ(inA->GetHandle().Index(), inB->GetHandle().Index());
    const Ref<SceneObject> refA(inA);
    const Ref<SceneObject> refB(inB);
    EXPECT_NE(refA, refB);
    EXPECT_EQ(refA.Get(), inA);
    EXPECT_EQ(refB.Get(), inB);
    EXPECT_EQ(b.Handles().Resolve(refA.GetHandle()), nullptr);
    EXPECT_EQ(a.Handles().LiveCount(), 1u);
    EXPECT_EQ(b.Handles().LiveCount(), 1u);

    inA->Destroy();
    EXPECT_TRUE(refA.IsMissing());
    EXPECT_EQ(refB.Get(), inB);
    // A's freed slot is reused by A alone; B's object keeps its handle.
    SceneObject* againA = a.GetActiveScene().CreateObject("again in a");
    EXPECT_EQ(againA->GetHandle().Index(), refA.GetHandle().Index());
    EXPECT_NE(againA->GetHandle().generation, refA.GetHandle().generation);
    EXPECT_TRUE(refA.IsMissing());
    EXPECT_EQ(refB.Get(), inB);
    EXPECT_EQ(a.GetActiveScene().FindObject("in b"), nullptr);
}

TEST(EngineIsolation, AHandleOfAGoneEngineReadsMissingEvenInTheEngineThatTakesItsPlace) {
    auto gone = std::make_unique<Engine>();
    const Ref<SceneObject> stale(gone->GetActiveScene().CreateObject("of the gone engine"));
    gone.reset();
    EXPECT_TRUE(stale.IsMissing());
    Engine next;
    SceneObject* fresh = next.GetActiveScene().CreateObject("of the next engine");
    EXPECT_EQ(fresh->GetHandle().Index(), stale.GetHandle().Index());
    EXPECT_TRUE(stale.IsMissing());
    EXPECT_EQ(Ref<SceneObject>(fresh).Get(), fresh);
}

TEST(EngineIsolation, ASequenceWaitsOnTheClockOfTheEngineThatRunsIt) {
    Engine early;
    Engine late;
    for (int i = 0; i < 600; ++i) late.RunFrame(1.0 / 60.0);  // ten seconds ahead
    auto* here = early.GetActiveScene().CreateObject("here")->AddComponent<Sleeper>();
    auto* there = late.GetActiveScene().CreateObject("there")->AddComponent<Sleeper>();
    here->other = there;
    // Starting the other engine's sequence in between must not lend this one the other's clock.
    here->StartSequence(here->WakeOtherThenNap());
    for (int i = 0; i < 40; ++i) early.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(here->done);
    EXPECT_FALSE(there->done) << "the late engine has not run since";
    for (int i = 0; i < 40; ++i) late.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(there->done);
}

TEST(EngineIsolation, EachEngineLoadsTemplatesFromItsOwnDirectory) {
    // A folder of this run's own: test runs may share the temporary folder.
    const std::filesystem::path root =
        std::filesystem::path(testing::TempDir()) / ("engine_isolation_" + std::to_string(getpid()));
    for (const char* which : {"one", "two"}) {
        std::filesystem::create_directories(root / which);
        std::ofstream(root / which / "thing.json")
            << R"({"objects": [{"id": "t", "components": [{"type": "Tagged", "m_Tag": ")" << which
            << R"("}]}]})";
    }
    const std::string scene = (root / "scene.json").string();
    std::ofstream(scene) << R"({"name": "s", "objects": [{"id": "x", "name": "X", "template": "thing"}]})";
    Log::SetEchoToStderr(false);
    Engine one;
    Engine two;
    UseSceneFiles(one, {.templateDirectory = (root / "one").string()});
    UseSceneFiles(two, {.templateDirectory = (root / "two").string()});
    ASSERT_TRUE(one.LoadSceneFile(scene));
    ASSERT_TRUE(two.LoadSceneFile(scene));
    EXPECT_EQ(one.GetActiveScene().FindObject("X")->GetComponent<Tagged>()->m_Tag, "one");
    EXPECT_EQ(two.GetActiveScene().FindObject("X")->GetComponent<Tagged>()->m_Tag, "two");
    std::filesystem::remove_all(root);
}

TEST(EngineIsolation, ArtAddedToOneEngineIsNotTheOthers) {
    Engine a;
    Engine b;
    a.Art().AddTexture("mine", Image(1, 1));
    ASSERT_NE(a.Art().TextureImage("mine"), nullptr);
    EXPECT_EQ(b.Art().TextureImage("mine"), nullptr);
}

TEST(EngineIsolation, ANewEngineStartsClassWideFieldsAfreshAndAGoneOneTakesItsObjectsAlong) {
    Published::armed = false;
    auto first = std::make_unique<Engine>();
    EXPECT_TRUE(Published::armed) << "a new engine arms the flag again";
    Published::last = first->GetActiveScene().CreateObject("first's");
    {
        Engine second;
        EXPECT_TRUE(Published::last.IsMissing()) << "a new run does not see what the last one published";
        Published::last = first->GetActiveScene().CreateObject("first's again");
    }
    // The second engine went: it forgets only what is its own.
    ASSERT_FALSE(Published::last.IsMissing());
    EXPECT_EQ(Published::last->GetName(), "first's again");
    first.reset();
    EXPECT_EQ(Published::last.GetHandle(), Handle{}) << "nothing is left to resolve in a gone engine";
}

}  // namespace
}  // namespace velmar
