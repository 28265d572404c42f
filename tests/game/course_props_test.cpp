// The props course (content/courses/course_props.lvl, expanded by the level tool into
// content/scenes/course_props.json): its recorded route replays to the finish without a death, and on the
// way the hero kills a boar and a wolf with a knife each, runs over a trap door that opens behind him, jumps
// a spike bed, is carried over a wall by a teleporter pad, and collects the gem that opens the gate.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/custom_teleporter.hpp"
#include "game/finish_level.hpp"
#include "game/flickering_light.hpp"
#include "game/simple_collectible_script.hpp"
#include "game/spike_trap_demo.hpp"
#include "game/throwable.hpp"
#include "game/trap_door_demo.hpp"
#include "level/backandforth.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/render/render_components.hpp"
#include "presentation/gate_look.hpp"
#include "support/course_replay.hpp"
#include "support/course_source.hpp"

namespace velmar {
namespace {

TEST(CourseProps, TheSceneIsWhatTheLevelToolMakesOfTheCourseSource) {
    test::ExpectCourseSceneMatchesItsSource("props");
}

TEST(CourseProps, TheRecordedRouteThrowsTeleportsCollectsAndFinishes) {
    test::CourseReplay course("props");
    ASSERT_TRUE(course.loaded);
    Engine& engine = course.engine;
    const int64_t endStep = course.endStep;
    Scene& scene = engine.GetActiveScene();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    SceneObject* hero = scene.FindObjectsWithTag("Player").at(0);
    backandforth* boar = scene.FindObject("Boar")->GetComponent<backandforth>();
    backandforth* wolf = scene.FindObject("Wolf")->GetComponent<backandforth>();
    TrapDoorDemo* door = scene.FindComponent<TrapDoorDemo>();
    Animator* spikes = scene.FindComponent<SpikeTrapDemo>()->spikeTrapAnim.Get();
    GateLook* gate = scene.FindComponent<GateLook>();
    SimpleCollectibleScript* gem = scene.FindComponent<SimpleCollectibleScript>();
    Light* brazier = scene.FindComponent<FlickeringLight>()->GetComponent<Light>();
    ASSERT_TRUE(boar && wolf && door && spikes && gate && gem && brazier);
    const float brazierRange = brazier->m_Range;

    bool died = false, boarDied = false, wolfDied = false, doorCycled = false, spikesRose = false;
    bool gateOpened = false, collected = false, flickered = false, teleported = false;
    float highest = -1e9f;
    std::set<const SceneObject*> knives;
    float lastX = hero->GetPosition().x;
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished()) {
        engine.RunFrame(1.0 / 60.0);
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            died = true;
            break;
        }
        if (Throwable* thrower = Throwable::throwable.Get(); thrower && thrower->GetLastKnife())
            knives.insert(thrower->GetLastKnife());
        // Both enemies are read before their bodies are removed, two seconds after the kill.
        boarDied = boarDied || (boar->IsAlive() && boar->dead);
        wolfDied = wolfDied || (wolf->IsAlive() && wolf->dead);
        doorCycled = doorCycled || door->IsOpen();
        spikesRose = spikesRose || spikes->CurrentState() == "Rising";
        gateOpened = gateOpened || gate->IsOpen();
        collected = collected || (gem->IsAlive() && gem->IsCollected());
        flickered = flickered || brazier->m_Range != brazierRange;
        const float x = hero->GetPosition().x;
        // The wall at x 80 to 86 is passed in one frame, at the pad's height: carried, not climbed.
        if (lastX < 80.0f && x > 86.0f) teleported = true;
        highest = std::max(highest, hero->GetPosition().y);
        lastX = x;
    }
    EXPECT_FALSE(died);
    EXPECT_TRUE(finish->HasFinished());
    EXPECT_EQ(knives.size(), 2u);
    EXPECT_EQ(Log::Count("met"), 2);
    EXPECT_TRUE(boarDied);
    EXPECT_TRUE(wolfDied);
    EXPECT_TRUE(doorCycled) << "the trap door opened behind the hero";
    EXPECT_TRUE(spikesRose);
    EXPECT_TRUE(teleported);
    EXPECT_LT(highest, 13.0f) << "never as high as the wall's top";
    EXPECT_TRUE(collected);
    EXPECT_TRUE(gateOpened);
    EXPECT_EQ(Log::Count("gate open"), 1);
    EXPECT_TRUE(flickered);
}

}  // namespace
}  // namespace velmar
