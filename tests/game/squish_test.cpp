#include <gtest/gtest.h>

#include <vector>

#include "collision/capsule_volume_integrity.hpp"
#include "flow_fixture.hpp"
#include "game/squish_respawner.hpp"

namespace velmar {
namespace {

// Counts the scene loads the engine applies.
class LoadCounter : public EngineService {
public:
    void OnSceneLoaded(Engine&, Scene&) override { ++loads; }
    int loads = 0;
};

struct SquishRig {
    explicit SquishRig(float squishTime) {
        counter = &w.engine.AddService<LoadCounter>(std::make_unique<LoadCounter>());
        EXPECT_TRUE(w.engine.LoadScene(test::kCourseIndex));
        w.Frames(1);
        counter->loads = 0;
        SceneObject* o = w.ActiveScene().CreateObject("Squisher");
        CapsuleVolumeIntegrity* p = o->AddComponent<CapsuleVolumeIntegrity>();
        p->SetEnabled(false);  // the test says when the hero is squished
        preserver = p;
        auto r = std::make_unique<OnSquishRespawner>();
        r->m_VolumePreserver = p;
        r->m_SquishTime = squishTime;
        respawner = static_cast<OnSquishRespawner*>(o->AddComponent(std::move(r)));
    }
    void Step(bool squished) {
        if (CapsuleVolumeIntegrity* p = preserver.Get()) p->m_IsBeingSquished = squished;
        w.engine.RunFixedStep();
    }
    test::FlowWorld w;
    LoadCounter* counter = nullptr;
    Ref<CapsuleVolumeIntegrity> preserver;
    OnSquishRespawner* respawner = nullptr;
};

TEST(SquishRespawner, ReloadsOnceOnlyAfterTheSquishOutlastsItsTime) {
    struct Case {
        const char* name;
        std::vector<bool> steps;  // squished or not, per step
        int loads;
    };
    // 0.3 s at 0.02 s per step: squished at steps 0..15 lasts exactly 0.3 s at the 16th squished step.
    const std::vector<bool> exactly(16, true);
    std::vector<bool> oneMore(17, true);
    std::vector<bool> interrupted(10, true);
    interrupted.push_back(false);
    interrupted.insert(interrupted.end(), 16, true);
    const std::vector<Case> cases = {
        {"exactly the squish time", exactly, 0},
        {"one step longer", oneMore, 1},
        {"a break starts the count anew", interrupted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SquishRig rig(0.3f);
        for (bool s : c.steps) rig.Step(s);
        EXPECT_EQ(rig.counter->loads, c.loads);
    }
}

// Asks for the reload twice inside one physics step, as a squish that goes on would.
class AskTwice : public Component {
public:
    Ref<OnSquishRespawner> target;
    void OnFixedStep() override {
        OnSquishRespawner* r = target.Get();
        if (!r) return;
        r->Respawn();
        r->Respawn();
        // Deferred to the step's end: the respawner is still here.
        EXPECT_TRUE(r->IsAlive());
        EXPECT_TRUE(r->HasRequestedReload());
        target.Reset();
    }
};

TEST(SquishRespawner, AskedTwiceInOneStepLoadsOnceAtTheStepsEnd) {
    SquishRig rig(0.3f);
    Ref<SceneObject> hero(rig.w.ActiveScene().FindObject("Hero"));
    AskTwice* ask = rig.w.ActiveScene().CreateObject("Asker")->AddComponent<AskTwice>();
    ask->target = rig.respawner;
    rig.w.engine.RunFixedStep();
    EXPECT_EQ(rig.counter->loads, 1);
    EXPECT_TRUE(hero.IsMissing());
    EXPECT_NE(rig.w.ActiveScene().FindObject("Hero"), nullptr);
    rig.w.Seconds(0.5);
    EXPECT_EQ(rig.counter->loads, 1);
}

}  // namespace
}  // namespace velmar
