// Trap doors, spike traps and flickering lights, as the level tool builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/flickering_light.hpp"
#include "game/spike_trap_demo.hpp"
#include "game/trap_door_demo.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/log.hpp"
#include "platform/render/render_components.hpp"
#include "prop_rig.hpp"

namespace velmar {
namespace {

using test::kPropFloor;
using test::PropWorld;
using test::Walker;

// A door 4 wide in a gap of the floor, hinged at its left end (x = 10), its top flush with the floor.
constexpr const char* kDoorGap = R"(
    {"id": "left", "name": "Ground", "position": [-10, -1, 0], "scale": [40, 2, 4], "colliders": [{"shape": "box"}]},
    {"id": "right", "name": "Ground", "position": [34, -1, 0], "scale": [40, 2, 4], "colliders": [{"shape": "box"}]},
    {"id": "door", "name": "TrapDoor", "position": [10, 0, 0],
     "colliders": [{"shape": "box", "center": [2, -0.25, 0], "size": [4, 0.5, 4]},
                   {"shape": "box", "center": [2, 1.0, 0], "size": [4, 2, 4], "isTrigger": true}],
     "components": [{"type": "TrapDoorDemo"}, {"type": "Animator", "m_Controller": "TrapDoor"},
                    {"type": "AudioSource", "m_Clip": "TrapDoor"}]})";

// Seconds until the condition holds, at most `limit`; -1 when it never did.
template <class F>
double SecondsUntil(PropWorld& w, F done, double limit) {
    // The condition is checked before each frame, so one that already holds returns 0 without
    // running anything. A limit of 0.1 allows checks at frames 0 to 6. Callers compare the result
    // with 0.0 to tell success from the -1 of a timeout.
    for (int frame = 0; frame <= static_cast<int>(limit * 60.0); ++frame) {
        if (done()) return frame / 60.0;
        w.Frames(1);
    }
    return -1.0;
}

TEST(TrapDoor, OpensThreeTenthsAfterTheHeroStepsOnAndClosesTwoSecondsLaterIgnoringEntriesMeanwhile) {
    PropWorld w;
    ASSERT_TRUE(w.Load(std::string(kDoorGap) + "," + Walker("Walker", {0, 1, 0}) + "," +
                       Walker("Crate", {0, 1, 0}, "Untagged")));
    w.Frames(2);
    TrapDoorDemo& door = w.On<TrapDoorDemo>("TrapDoor");
    Animator& anim = w.On<Animator>("TrapDoor");
    ASSERT_EQ(anim.CurrentState(), "Closed");
    // Only the hero trips it.
    w.Put(w.Object("Crate"), {12, 1, 0});
    w.Seconds(1.0);
    EXPECT_FALSE(door.IsCycling());
    EXPECT_EQ(anim.CurrentState(), "Closed");

    // The second pass repeats the whole cycle on the same door, so state left over from the first
    // would show up here.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        w.Object("Walker").SetPosition({12, 1, 0});
        ASSERT_GE(SecondsUntil(
                      w, [&] { return door.IsCycling(); }, 0.1),
                  0.0);
        // Stepping off and on again before it opens changes nothing: it opens 0.3 s after the first entry
        // and closes 2 s after opening.
        w.Put(w.Object("Walker"), {0, 1, 0});
        w.Put(w.Object("Walker"), {12, 1, 0});
        // SecondsUntil starts counting at its own call, so the time spent on the two moves above
        // is added by hand as four frames. Without it the measured delay would come out about 0.07
        // s short, beyond the 0.04 s tolerance.
        const double opened = 4.0 / 60.0 + SecondsUntil(
                                               w, [&] { return anim.CurrentState() == "Open"; }, 1.0);
        EXPECT_NEAR(opened, 0.3, 0.04);
        EXPECT_TRUE(door.IsOpen());
        EXPECT_TRUE(w.IsSoundPlaying("TrapDoor"));
        // This count starts when the door opens, so adding it to the opening time gives the time
        // since the first entry: 0.3 + 2.0 = 2.3 s.
        const double closed = SecondsUntil(
            w, [&] { return anim.CurrentState() == "Closing"; }, 3.0);
        EXPECT_NEAR(opened + closed, 2.3, 0.05);
        EXPECT_FALSE(door.IsOpen());
        // Off the door before it has swung back (its volume swings with it).
        w.Put(w.Object("Walker"), {0, 1, 0});
        EXPECT_GE(SecondsUntil(
                      w, [&] { return anim.CurrentState() == "Closed"; }, 1.0),
                  0.0);
        EXPECT_FALSE(door.IsCycling()) << "the next entry starts a new cycle";
    }
}

// The hero is loaded already standing on the door, so the cycle has to start without him walking
// in. The first check at 0.25 s falls just before the opening at 0.3 s, the second at 0.85 s, well
// before the door closes again.
TEST(TrapDoor, TheHeroStandingOnItFallsThroughWhenItOpens) {
    PropWorld w;
    ASSERT_TRUE(
        w.Load(std::string(kDoorGap) + R"(, {"id": "hero", "template": "hero", "position": [12, 1, 0]})"));
    w.Seconds(0.25);
    EXPECT_NEAR(w.Object("Hero").GetPosition().y, 1.0f, 0.05f) << "held up by the closed door";
    w.Seconds(0.6);
    EXPECT_LT(w.Object("Hero").GetPosition().y, -1.0f) << "the door swung away under him";
}

TEST(SpikeTrap, CyclesUpAndDownEveryOneAndAHalfSecondsAndKillsWhenItRises) {
    PropWorld w;
    ASSERT_TRUE(w.Load(std::string(kPropFloor) + R"(,
        {"id": "spikes", "name": "Needle", "position": [0, 0, 0],
         "colliders": [{"shape": "box", "center": [0, 0.3, 0], "size": [3, 0.6, 4], "isTrigger": true}],
         "components": [{"type": "SpikeTrapDemo"}, {"type": "Animator", "m_Controller": "SpikeTrap"},
                        {"type": "AnimatedOffset", "m_Offset": [0, -0.9, 0]}, {"type": "DeathTrigger"}]},
        {"id": "hero", "template": "hero", "position": [10, 1, 0]})"));
    Animator& anim = w.On<Animator>("Needle");
    SceneObject& spikes = w.Object("Needle");
    // It starts by opening; then the state changes every 1.5 s.
    w.Frames(1);
    EXPECT_EQ(anim.CurrentState(), "Rising");
    std::vector<std::pair<double, std::string>> changes;
    std::string last = anim.CurrentState();
    // 450 frames are 7.5 s, enough for changes at 1.5, 3, 4.5 and 6 s. A fifth is due right at the
    // end, so only four are required.
    for (int frame = 1; frame <= 450; ++frame) {
        w.Frames(1);
        // The assignment inside the call both records the new state and updates the one to compare
        // with, so each change is stored once.
        if (anim.CurrentState() != last) changes.emplace_back(frame / 60.0, last = anim.CurrentState());
    }
    ASSERT_GE(changes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // The run starts in Rising, so changes with an even index go to Sinking. Index 2, for
        // example, is a Sinking due at 4.5 s.
        EXPECT_EQ(changes[i].second, i % 2 == 0 ? "Sinking" : "Rising") << i;
        EXPECT_NEAR(changes[i].first, 1.5 * static_cast<double>(i + 1), 0.04) << i;
    }
    // Wait until they have sunk into the floor, stand on the bed, and they come up under the hero.
    ASSERT_GE(SecondsUntil(
                  w, [&] { return anim.CurrentState() == "Sinking" && anim.IsStateFinished(); }, 3.0),
              0.0);
    // The object was placed at y = 0 and its offset is -0.9. The trigger box reaches 0.6 above the
    // object, so its top is now at -0.3, below the hero's feet.
    EXPECT_NEAR(spikes.GetPosition().y, -0.9f, 1e-4f);
    SceneObject& hero = w.Object("Hero");
    // Until now he stood at x = 10, clear of the bed, which spans x = -1.5 to 1.5. A death logged
    // during the timing part would fail the check below.
    hero.SetPosition({0, 1, 0});
    w.Seconds(0.5);
    EXPECT_FALSE(Log::Contains("Death triggered by: Needle")) << "sunk spikes are harmless";
    // A state lasts 1.5 s and 0.5 s of this one has been used, so a further 1.2 s is sure to reach
    // the next rise.
    ASSERT_GE(SecondsUntil(
                  w, [&] { return Log::Contains("Death triggered by: Needle"); }, 1.2),
              0.0);
    EXPECT_EQ(anim.CurrentState(), "Rising");
}

// The extremes start far outside any real value, so the first frame sampled replaces both ends.
struct LightRun {
    float minRange = 1e9f, maxRange = -1e9f, minIntensity = 1e9f, maxIntensity = -1e9f, maxShift = 0.0f;
    int retargets = 0;
};

LightRun RunLight(float range, float scale, float speed, double seconds) {
    PropWorld w;
    char text[512];
    std::snprintf(text, sizeof text,
                  R"({"id": "l", "name": "Brazier", "position": [3, 2, 0], "components": [)"
                  R"({"type": "Light", "m_Intensity": 2, "m_Range": %g},)"
                  R"({"type": "FlickeringLight", "scale": %g, "speed": %g, "positionOffset": 10}]})",
                  range, scale, speed);
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // LightRun, so a failed load is only recorded here.
    EXPECT_TRUE(w.Load(text));
    const Light& light = w.On<Light>("Brazier");
    const FlickeringLight& flicker = w.On<FlickeringLight>("Brazier");
    const SceneObject& o = w.Object("Brazier");
    LightRun run;
    float target = 0.0f;
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
        w.Frames(1);
        run.minRange = std::min(run.minRange, light.m_Range);
        run.maxRange = std::max(run.maxRange, light.m_Range);
        run.minIntensity = std::min(run.minIntensity, light.m_Intensity);
        run.maxIntensity = std::max(run.maxIntensity, light.m_Intensity);
        run.maxShift = std::max(run.maxShift, Distance(o.GetPosition(), Vec3(3, 2, 0)));
        // Only a change of value is counted, so a new target equal to the last one would be
        // missed.
        if (flicker.rangeTarget != target) ++run.retargets;
        target = flicker.rangeTarget;
    }
    return run;
}

TEST(FlickeringLight, StaysWithinItsOffsetsOverAThousandSeconds) {
    struct Case {
        float range, scale, speed;
    };
    // The issue's drifting light (range 50, speed 15), the documented one, a step past the target every tick
    // (speed 60: 1.2 of the way), and offsets larger than the range itself.
    for (const Case& c : {Case{50, 1, 15}, Case{10, 1, 5}, Case{10, 5, 60}, Case{8, 20, 3}}) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.scale << " " << c.speed);
        const LightRun run = RunLight(c.range, c.scale, c.speed, 1000.0);
        // Range 50 with scale 1 gives an offset of 5, so the light must stay within 45 to 55. With
        // range 8 and scale 20 the offset is 16, and the lower bound stops at 0 instead of -8.
        const float offset = c.range * c.scale * 0.1f;
        const float intensityOffset = 2.0f * c.scale * 0.1f;
        EXPECT_GE(run.minRange, std::max(0.0f, c.range - offset) - 1e-3f);
        EXPECT_LE(run.maxRange, c.range + offset + 1e-3f);
        EXPECT_GE(run.minIntensity, std::max(0.0f, 2.0f - intensityOffset) - 1e-3f);
        EXPECT_LE(run.maxIntensity, 2.0f + intensityOffset + 1e-3f);
        // The last factor is the positionOffset of 10 from the scene text: scale 1 allows a shift
        // of 0.1, scale 5 one of 0.5.
        EXPECT_LE(run.maxShift, c.scale * 0.1f * 0.1f * 10.0f + 1e-4f);
        EXPECT_GT(run.retargets, 1000) << "it keeps flickering";
    }
}

TEST(FlickeringLight, StepsATenthOfTheWayAndRetargetsWithinHalfAUnitOfItsRangeTarget) {
    PropWorld w;
    ASSERT_TRUE(w.Load(R"({"id": "l", "name": "Brazier", "components": [{"type": "Light", "m_Range": 10},
        {"type": "FlickeringLight", "scale": 1, "speed": 5, "MakeSourceStationary": true}]})"));
    const Light& light = w.On<Light>("Brazier");
    const FlickeringLight& f = w.On<FlickeringLight>("Brazier");
    w.Frames(1);
    // Starting rewrites the loaded settings in place: scale 1 becomes 0.1 and speed 5 becomes 0.1,
    // the share of the way covered per tick.
    EXPECT_FLOAT_EQ(f.scale, 0.1f);
    EXPECT_FLOAT_EQ(f.speed, 0.1f);
    EXPECT_EQ(f.mainLoop.size(), 1u) << "a stationary source registers no position tick";
    int checked = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        // These are read before the frame because the tick overwrites them. The flag tells whether
        // the coming tick picks a new target or keeps the old one.
        const float before = light.m_Range;
        const float target = f.rangeTarget;
        const bool retarget = f.setNewTargets;
        w.Frames(1);
        if (light.m_Range == before) continue;  // no tick this frame
        // The offset is 10 * 0.1 = 1, hence targets from 9 to 11.
        EXPECT_GE(f.rangeTarget, 9.0f);
        EXPECT_LE(f.rangeTarget, 11.0f);
        if (retarget) {
            // The step is set from the range before the tick: at 10 with a new target of 11 it is
            // 0.1.
            EXPECT_NEAR(f.rangeDelta, (f.rangeTarget - before) * 0.1f, 1e-5f);
        } else {
            EXPECT_EQ(f.rangeTarget, target);
            EXPECT_GE(std::fabs(before - target), 0.5f - 1e-5f) << "it retargets once within 0.5";
            ++checked;
        }
    }
    // Guards against a loop that passes because it hardly ever reached the branch for a kept
    // target.
    EXPECT_GT(checked, 100);
}

TEST(FlickeringLight, StartsOnceAndAMissingLightRegistersNoTicks) {
    PropWorld w;
    ASSERT_TRUE(w.Load(R"({"id": "l", "name": "Brazier", "components": [{"type": "Light", "m_Range": 10},
        {"type": "FlickeringLight", "scale": 1, "speed": 5}]},
        {"id": "n", "name": "NoLight", "components": [{"type": "FlickeringLight", "scale": 1, "speed": 5}]},
        {"id": "b", "name": "Backwards", "components": [{"type": "Light", "m_Range": 10},
        {"type": "FlickeringLight", "scale": 1, "speed": -5}]})"));
    w.Frames(2);
    EXPECT_TRUE(Log::Contains("FlickeringLight on \"NoLight\": the object has no Light"));
    EXPECT_TRUE(w.On<FlickeringLight>("NoLight").mainLoop.empty());
    // A negative speed would step away from every target for ever: it is reported and the light holds.
    EXPECT_TRUE(
        Log::Contains("FlickeringLight on \"Backwards\": speed must not be negative; the light holds"));
    w.Seconds(5.0);
    EXPECT_FLOAT_EQ(w.On<Light>("Backwards").m_Range, 10.0f);
    FlickeringLight& f = w.On<FlickeringLight>("Brazier");
    SceneObject& o = w.Object("Brazier");
    // Both ways of switching off are tried, the component and its object. A second start would
    // register further ticks and scale the settings again, taking scale from 0.1 to 0.01.
    for (int i = 0; i < 2; ++i) {
        f.SetEnabled(false);
        w.Frames(2);
        f.SetEnabled(true);
        o.SetActive(false);
        w.Frames(2);
        o.SetActive(true);
        w.Frames(2);
    }
    // Two ticks, one more than the stationary source has, because this one also moves its
    // position.
    EXPECT_EQ(f.mainLoop.size(), 2u);
    EXPECT_FLOAT_EQ(f.scale, 0.1f);
    EXPECT_FLOAT_EQ(f.speed, 0.1f);
    EXPECT_FLOAT_EQ(f.rangeOffset, 1.0f);
    // Lets the ticks run on after the switching; nothing is compared afterwards.
    w.Seconds(1.0);
}

}  // namespace
}  // namespace velmar
