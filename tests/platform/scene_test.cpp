/*
 * Tests the life of objects and components in a scene: the order of hooks, references that read
 * missing after a destroy, deep copies and world poses under parents. Probe appends "label:hook"
 * to the list g_Events points to, and the fixture owns that list. Tests compare the list as a
 * whole, so a hook that is extra, absent or out of place fails. Hooks already run inside calls
 * such as AddComponent, so whatever a hook should see must be set before that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {
namespace {

// Global because the scenario functions capture nothing and a Probe doesn't know the fixture. It
// is null outside a running test, and Probe::Log then records nothing.
std::vector<std::string>* g_Events = nullptr;

// Records every hook it gets, with its name, so tests can compare the order.
class Probe : public Component {
public:
    // AddComponent<Probe>() runs the link hook before the caller gets the pointer, so such a probe
    // logs its link as "p" whatever label it is given later.
    std::string label = "p";
    Ref<SceneObject> target;
    Ref<Probe> peer;
    int steps = 0;
    int frames = 0;
    // OnFixedStep clears this flag and spawnInStep before acting on them, so each works once and a
    // second step doesn't repeat the action.
    bool destroySelfInStep = false;
    bool spawnInStep = false;
    bool addInLink = false;
    // The peer's label as the link hook saw it.
    std::string peerLabelAtLink;

    // The copy test depends on these three being listed: label must arrive in the copy, and target
    // and peer must be redirected to it where they point inside the template.
    void Reflect(FieldVisitor& v) override {
        v.Field("label", label);
        v.Field("target", target);
        v.Field("peer", peer);
    }
    // The event is logged before a component is added, so "p:link" comes ahead of "made:link". The
    // new probe has addInLink false, which ends the chain after one addition.
    void OnLink() override {
        Log("link");
        if (const Probe* p = peer.Get()) peerLabelAtLink = p->label;
        if (addInLink) {
            auto made = std::make_unique<Probe>();
            // Set before AddComponent, because that call already runs the new probe's hooks.
            made->label = "made";
            GetSceneObject().AddComponent(std::move(made));
        }
    }
    void OnCreate() override { Log("create"); }
    void OnEnable() override { Log("enable"); }
    void OnFirstStep() override { Log("first"); }
    void OnFixedStep() override {
        ++steps;
        Log("step");
        if (destroySelfInStep) {
            destroySelfInStep = false;
            GetSceneObject().Destroy();
            // Still runs inside the destroyed component: IsAlive is false at once, but the
            // object's memory must last until this method returns, since Log reads label. The
            // disable and destroy hooks follow afterwards.
            Log(IsAlive() ? "alive-after-destroy" : "missing-after-destroy");
        }
        if (spawnInStep) {
            spawnInStep = false;
            SceneObject* o = GetScene().CreateObject("spawned");
            auto p = std::make_unique<Probe>();
            p->label = "s";
            // The move below empties p, so the raw pointer is taken first to ask about the
            // component afterwards.
            Probe* raw = p.get();
            o->AddComponent(std::move(p));
            Log(raw->IsAlive() ? "spawned-usable" : "spawned-missing");
        }
    }
    void OnFrame() override { ++frames; }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }

private:
    // Within Probe this name hides the Log class used by the fixture, so a plain Log(...) in a
    // hook adds an event and writes no log line.
    void Log(const std::string& what) {
        if (g_Events) g_Events->push_back(label + ":" + what);
    }
};
VELMAR_REGISTER_COMPONENT(Probe);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Events = &events;
        Log::SetEchoToStderr(false);
        Log::Clear();
    }
    // Runs before the fixture's members are destroyed, so a hook called while the engine is torn
    // down finds null and not a dying list.
    void TearDown() override { g_Events = nullptr; }
    std::vector<std::string> events;
    Engine engine;
};

// Each case runs a captureless function on an empty scene and gives the full list of events it
// must produce.
TEST_F(SceneTest, LifecycleOrderScenarios) {
    struct Case {
        const char* name;
        void (*run)(Engine&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"created active",
         [](Engine& e) {
             e.GetActiveScene().CreateObject("a")->AddComponent<Probe>();
             e.RunFixedStep();
         },
         {"p:link", "p:create", "p:enable", "p:first", "p:step"}},
        {"created inactive, activated later",
         [](Engine& e) {
             // The false creates the object inactive. Its component is only linked, and the first
             // RunFixedStep adds nothing; the "activate" marker shows that the creation hook waits
             // for SetActive.
             SceneObject* o = e.GetActiveScene().CreateObject("a", nullptr, false);
             o->AddComponent<Probe>();
             e.RunFixedStep();
             g_Events->push_back("activate");
             o->SetActive(true);
             e.RunFixedStep();
         },
         {"p:link", "activate", "p:create", "p:enable", "p:first", "p:step"}},
        {"disabled parent hides the child",
         [](Engine& e) {
             SceneObject* parent = e.GetActiveScene().CreateObject("parent");
             SceneObject* child = e.GetActiveScene().CreateObject("child", parent);
             child->AddComponent<Probe>();
             e.RunFixedStep();
             // The child's own flag is untouched, yet its component is disabled and skips the next
             // step. Reactivation brings a second enable but no second create or first.
             parent->SetActive(false);
             e.RunFixedStep();
             parent->SetActive(true);
             e.RunFixedStep();
         },
         {"p:link", "p:create", "p:enable", "p:first", "p:step", "p:disable", "p:enable", "p:step"}},
        {"destroyed during its own step",
         [](Engine& e) {
             auto* p = e.GetActiveScene().CreateObject("a")->AddComponent<Probe>();
             p->destroySelfInStep = true;
             e.RunFixedStep();
             // A second step adds no event, as the component is gone by then.
             e.RunFixedStep();
         },
         {"p:link", "p:create", "p:enable", "p:first", "p:step", "p:missing-after-destroy", "p:disable",
          "p:destroy"}},
        {"spawned during a step is usable at once and steps from the next step",
         [](Engine& e) {
             auto* p = e.GetActiveScene().CreateObject("a")->AddComponent<Probe>();
             p->spawnInStep = true;
             e.RunFixedStep();
             // In this second step "s:first" comes before "p:step": waiting first-step hooks run
             // ahead of the step hooks. During the step that spawned it, s got neither.
             e.RunFixedStep();
         },
         {"p:link", "p:create", "p:enable", "p:first", "p:step", "s:link", "s:create", "s:enable",
          "p:spawned-usable", "s:first", "p:step", "s:step"}},
        {"component added at run time to an inactive object waits for activation",
         [](Engine& e) {
             SceneObject* o = e.GetActiveScene().CreateObject("a");
             o->SetActive(false);
             auto* p = o->AddComponent<Probe>();
             // Disabled while its object is inactive, so activating the object isn't enough to
             // make it step. Two RunFixedStep calls follow, but the list has a single first and
             // step, from the one after SetEnabled(true).
             p->SetEnabled(false);
             o->SetActive(true);
             e.RunFixedStep();
             p->SetEnabled(true);
             e.RunFixedStep();
         },
         {"p:link", "p:create", "p:enable", "p:first", "p:step"}},
        {"a loaded scene links every component, inactive ones too, before the first creation hook",
         [](Engine& e) {
             Scene& scene = e.GetActiveScene();
             SceneObject* a = scene.CreateObject("a");
             SceneObject* b = scene.CreateObject("b", nullptr, false);
             auto attach = [](SceneObject* o, const char* label) {
                 // Attaching this way runs no hook, which leaves time to set label and peer before
                 // the link, as a scene loader must. AddComponent would have logged "p:link" here.
                 auto* p = static_cast<Probe*>(o->AttachComponentUninitialised(std::make_unique<Probe>()));
                 p->label = label;
                 return p;
             };
             Probe* a1 = attach(a, "a1");
             Probe* a2 = attach(a, "a2");
             attach(b, "b1");
             a1->peer = a2;
             // Works in two passes: first every component is linked, b1 on its inactive object
             // included, then those on active objects are created and enabled one after the other.
             // b1 gets the rest when its object is activated.
             scene.ActivateLoadedComponents();
             g_Events->push_back("a1 saw " + a1->peerLabelAtLink);
             b->SetActive(true);
         },
         {"a1:link", "a2:link", "b1:link", "a1:create", "a1:enable", "a2:create", "a2:enable", "a1 saw a2",
          "b1:create", "b1:enable"}},
        {"a component added by a link hook is linked and created at once, like any run-time addition",
         [](Engine& e) {
             SceneObject* a = e.GetActiveScene().CreateObject("a");
             auto* maker = static_cast<Probe*>(a->AttachComponentUninitialised(std::make_unique<Probe>()));
             // The new probe goes through link, create and enable inside its maker's link hook, so
             // it is created before the maker itself and before q is even linked.
             maker->addInLink = true;
             static_cast<Probe*>(a->AttachComponentUninitialised(std::make_unique<Probe>()))->label = "q";
             e.GetActiveScene().ActivateLoadedComponents();
         },
         {"p:link", "made:link", "made:create", "made:enable", "q:link", "p:create", "p:enable", "q:create",
          "q:enable"}},
    };
    for (const Case& c : cases) {
        events.clear();
        engine.ResetToEmptyScene();
        // The reset destroys the previous case's objects, whose disable and destroy hooks would
        // otherwise land in this case's list.
        events.clear();
        c.run(engine);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(SceneTest, RefsReadMissingFromTheMomentOfDestroy) {
    Scene& scene = engine.GetActiveScene();
    SceneObject* o = scene.CreateObject("a");
    Probe* p = o->AddComponent<Probe>();
    Ref<SceneObject> ro(o);
    Ref<Probe> rp(p);
    Ref<Component> rc = rp;
    EXPECT_EQ(ro.Get(), o);
    EXPECT_EQ(rc.Get(), p);
    o->Destroy();  // outside the loop: freed at once
    // From here o and p must not be dereferenced; the Refs may still be asked. Destroying the
    // object also makes references to its component missing, through the base type too.
    EXPECT_TRUE(ro.IsMissing());
    EXPECT_TRUE(rp.IsMissing());
    EXPECT_TRUE(rc.IsMissing());
    // A new object may reuse the slot; the old handle must not see it.
    SceneObject* again = scene.CreateObject("b");
    EXPECT_TRUE(ro.IsMissing());
    EXPECT_EQ(Ref<SceneObject>(again).Get(), again);
}

TEST_F(SceneTest, TemplateCopyIsDeepAndIndependent) {
    Scene& scene = engine.GetActiveScene();
    SceneObject* root = scene.CreateObject("tmpl");
    SceneObject* child = scene.CreateObject("child", root);
    child->SetLocalPosition({1, 2, 3});
    Probe* rp = root->AddComponent<Probe>();
    Probe* cp = child->AddComponent<Probe>();
    SceneObject* outside = scene.CreateObject("outside");
    rp->label = "root";
    rp->target = child;   // inside the copy: must follow it
    rp->peer = cp;        // inside: must follow
    cp->target = outside;  // outside: stays
    // Drops the hooks of the originals, so the list checked below holds only those of the copy.
    events.clear();

    SceneObject* copy = scene.Instantiate(*root, Vec3{10, 0, 0}, Quat::Identity());
    ASSERT_EQ(copy->GetChildCount(), 1);
    SceneObject* copyChild = copy->GetChild(0);
    auto* crp = copy->GetComponent<Probe>();
    auto* ccp = copyChild->GetComponent<Probe>();
    ASSERT_NE(crp, nullptr);
    ASSERT_NE(ccp, nullptr);
    EXPECT_NE(crp, rp);
    EXPECT_EQ(crp->label, "root");
    EXPECT_EQ(crp->target.Get(), copyChild);
    EXPECT_EQ(crp->peer.Get(), ccp);
    EXPECT_EQ(ccp->target.Get(), outside);
    // The copy's root is at (10, 0, 0) without rotation and the child keeps its local (1, 2, 3),
    // which gives (11, 2, 3).
    EXPECT_EQ(copyChild->GetPosition(), (Vec3{11, 2, 3}));
    // The copy was linked with its fields and references set, and created, when Instantiate returned.
    EXPECT_EQ(events, (std::vector<std::string>{"root:link", "p:link", "root:create", "root:enable",
                                                "p:create", "p:enable"}));
    // The link hook found the copied child's label, so peer had been redirected and the fields
    // filled in before any hook ran.
    EXPECT_EQ(crp->peerLabelAtLink, "p");
    crp->label = "changed";
    EXPECT_EQ(rp->label, "root");
    // With the template and its child gone, a target still pointing at the original child would
    // read missing.
    root->Destroy();
    EXPECT_NE(copy->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(crp->target.Get(), copyChild);
}

TEST_F(SceneTest, WorldPoseFollowsParents) {
    Scene& scene = engine.GetActiveScene();
    SceneObject* world = scene.CreateObject("World");
    SceneObject* box = scene.CreateObject("box", world);
    box->SetLocalPosition({2, 0, 0});
    // Turned after the box was placed, so the pose must follow the parent's present state. A
    // quarter turn about up takes the local (2, 0, 0) to (0, 0, -2) in the world.
    world->SetLocalRotation(Quat::AngleAxis(90, Vec3::Up()));
    const Vec3 p = box->GetPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, -2.0f, 1e-6f);
    // Takes a world position, so the parent's turn has to be undone: (5, 1, 0) is stored as local
    // (0, 1, 5).
    box->SetPosition({5, 1, 0});
    EXPECT_NEAR(box->GetPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(box->GetPosition().y, 1.0f, 1e-5f);
    // Detaching keeps the world position. If the local one were kept, x would now read 0 and not
    // 5.
    box->SetParent(nullptr);
    EXPECT_NEAR(box->GetPosition().x, 5.0f, 1e-5f);
}

}  // namespace
}  // namespace velmar
