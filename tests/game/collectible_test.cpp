// Collectibles: each type's level event, collected once, with whatever the level leaves out skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/simple_collectible_script.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"
#include "presentation/gate_look.hpp"
#include "prop_rig.hpp"

namespace velmar {
namespace {

using test::kPropFloor;
using test::PropWorld;
using test::Walker;

// Everything a collectible can act on, each with the parts its event reaches.
constexpr const char* kTargets = R"(
    {"id": "rocks", "name": "Rocks", "position": [20, 0, 0]},
    {"id": "dust", "name": "RockDust", "parent": "rocks", "components": [{"type": "ParticleSystem", "m_PlayOnAwake": false}]},
    {"id": "rock", "name": "Rock", "parent": "rocks", "position": [0, 6, 0],
     "colliders": [{"shape": "box", "size": [2, 2, 2]}], "components": [{"type": "Rigidbody", "isKinematic": true}]},
    {"id": "fire1", "name": "Eff_Fire", "position": [-20, 0.5, 0],
     "colliders": [{"shape": "box", "isTrigger": true}], "components": [{"type": "ParticleSystem", "m_StartSpeed": 3, "m_StartSize": 1}]},
    {"id": "fire2", "name": "Eff_Fire", "position": [-22, 0.5, 0],
     "colliders": [{"shape": "box", "isTrigger": true}], "components": [{"type": "ParticleSystem", "m_StartSpeed": 3, "m_StartSize": 1}]},
    {"id": "tree", "name": "Tree", "position": [30, 0, 0], "colliders": [{"shape": "box", "center": [-0.5, 5, 0], "size": [1, 10, 1]}],
     "components": [{"type": "Animator", "m_Controller": "Tree"}]},
    {"id": "leaves", "name": "Leaves", "parent": "tree", "components": [{"type": "ParticleSystem", "m_PlayOnAwake": false}]},
    {"id": "floatie", "name": "Floatie", "position": [10, 3, 0], "colliders": [{"shape": "box", "size": [3, 0.5, 4]}],
     "components": [{"type": "Animator", "m_Controller": "Floatie"}, {"type": "AnimatedOffset", "m_Offset": [0, 4, 0]}]},
    {"id": "floatie.0", "name": "Deck", "parent": "floatie"},
    {"id": "floatie.1", "name": "Wake", "parent": "floatie"},
    {"id": "floatie.fx", "name": "Bubbles", "parent": "floatie.1", "components": [{"type": "ParticleSystem", "m_PlayOnAwake": false}]},
    {"id": "gate", "name": "Gate", "position": [5, 2, 0], "colliders": [{"shape": "box", "size": [1, 4, 4]}]},
    {"id": "gatefx", "name": "GateGlow", "parent": "gate", "components": [{"type": "ParticleSystem"}]},
    {"id": "corner", "name": "TurnPoint", "position": [40, 2, 0]},
    {"id": "door", "name": "TrapDoor", "position": [-8, 0, 0],
     "colliders": [{"shape": "box", "center": [1, -0.25, 0], "size": [2, 0.5, 4]},
                   {"shape": "box", "center": [1, 1, 0], "size": [2, 2, 4], "isTrigger": true}],
     "components": [{"type": "Animator", "m_Controller": "TrapDoor"}]})";

// Builds the scene's object list as JSON text: floor, targets, a walker parked at x = -30, and the
// gem at (0, 1, 0). The fields argument is raw JSON members without a leading comma; when it is
// empty the comma is left out too, so the override holds the type alone. OffCorner exists only
// when cornerStartsOff is true, so a reference to "offcorner" needs that flag.
std::string Collectible(const std::string& type, const std::string& fields, bool cornerStartsOff = false) {
    return std::string(kPropFloor) + "," + kTargets + "," + Walker("Walker", {-30, 1, 0}) +
           R"(, {"id": "gem", "name": "Gem", "template": "collectible", "position": [0, 1, 0],)"
           R"( "overrides": [{"type": "SimpleCollectibleScript", "CollectibleType": ")" +
           type + "\"" + (fields.empty() ? "" : ", " + fields) + "}]}" +
           (cornerStartsOff ? R"(, {"id": "offcorner", "name": "OffCorner", "active": false})" : "");
}

// References for each target except worldTurnPoint, which a caller has to append itself, since
// which corner it names depends on the case.
constexpr const char* kAll =
    R"("rock": {"ref": "rock", "component": "Rigidbody"}, "fireParticles": [{"ref": "fire1"}, {"ref": "fire2"}],)"
    R"( "shajara": {"ref": "tree"}, "gate": {"ref": "gate"}, "gateParticle": {"ref": "gatefx", "component": "ParticleSystem"},)"
    R"( "floatie": {"ref": "floatie"}, "trapDoor": {"ref": "door"})";

// Spawned bursts (the template itself waits inactive).
std::vector<SceneObject*> Bursts(PropWorld& w) {
    // Walks the whole scene instead of looking up one name, because several objects can be called
    // CollectBurst and the tests count them. The active check keeps the waiting template out of
    // that count.
    std::vector<SceneObject*> out;
    for (SceneObject* o : w.engine.GetActiveScene().GetObjects())
        if (o->GetName() == "CollectBurst" && o->IsActiveInHierarchy()) out.push_back(o);
    return out;
}

// GoogleTest builds a new fixture for each test, so w never carries a collected gem over from
// another test. Tests that loop over cases make their own world for each turn instead.
class Collect : public ::testing::Test {
protected:
    // Puts the walker exactly on the gem's position and runs one frame so that the overlap is
    // noticed. A scene must be loaded first, and the gem must not have been collected yet if the
    // touch is to count.
    void Touch() {
        w.Put(w.Object("Walker"), {0, 1, 0});
        w.Frames(1);
    }

    PropWorld w;
};

// Follows one gem from touch to removal. NoType has no target to act on, so what is seen here is
// the part that every collection shares.
TEST_F(Collect, TheHeroTouchingItPlaysItsSoundAndItVanishesThenGoesASecondLater) {
    ASSERT_TRUE(w.Load(Collectible("NoType", "")));
    w.Frames(2);
    SceneObject& gem = w.Object("Gem");
    // The plain reference gem dangles once the object is destroyed, so the later checks ask this
    // handle, which can report that its target is gone.
    const Ref<SceneObject> gemRef(&gem);  // read after the gem is freed
    Touch();
    EXPECT_TRUE(Log::Contains("Do NoType Command"));
    EXPECT_TRUE(w.IsSoundPlaying("Gem"));
    // Collection switches off collider, mesh and light separately, while the object itself stays
    // in the scene so that its sound can go on playing.
    EXPECT_FALSE(gem.GetComponent<Collider>()->IsEnabled());
    EXPECT_FALSE(gem.GetComponent<MeshRenderer>()->IsEnabled());
    EXPECT_FALSE(gem.GetComponent<Light>()->IsEnabled()) << "its glow goes with it";
    // An assertion that stops the test, because the next line indexes the first burst.
    ASSERT_EQ(Bursts(w).size(), 1u) << "the burst is spawned where it was";
    EXPECT_EQ(Bursts(w)[0]->GetPosition(), Vec3(0, 1, 0));
    // The two waits bracket the one-second delay: 0.9 s after the touch the gem must still exist,
    // and at 1.1 s it must be gone.
    w.Seconds(0.9);
    EXPECT_FALSE(gemRef.IsMissing());
    w.Seconds(0.2);
    EXPECT_TRUE(gemRef.IsMissing());
    w.Seconds(1.0);
    EXPECT_TRUE(Bursts(w).empty()) << "the burst removes itself once played";
}

// Checks the effects on all targets for every type, not just the expected ones, so an event that
// reaches a wrong target fails as well. Type1 frees the rock, Type2 shrinks the fires, Type4 moves
// the floatie. Type3, Type5 and Type6 open the door; Type3 and Type6 also fell the tree, and Type5
// also opens the gate.
TEST_F(Collect, EachTypeRunsItsLevelEvent) {
    struct Case {
        const char* type;
        bool cornerOff;  // the corner starts switched off (Type3 switches it on)
    };
    // Only Type3 switches its corner on, so only its scene has to start with a corner that is off.
    for (const Case& c : {Case{"Type1", false}, Case{"Type2", false}, Case{"Type3", true},
                          Case{"Type4", false}, Case{"Type5", false}, Case{"Type6", false}}) {
        SCOPED_TRACE(c.type);
        // Each case needs an untouched world, since an event leaves doors open, trees fallen and
        // fires dimmed.
        PropWorld world;
        // The turn point is appended to kAll here: Type3 gets the inactive OffCorner, the others
        // get TurnPoint. A failed load ends the whole test, not just this case.
        ASSERT_TRUE(world.Load(Collectible(c.type,
                                           std::string(kAll) + R"(, "worldTurnPoint": {"ref": ")" +
                                               (c.cornerOff ? "offcorner" : "corner") + R"("})",
                                           c.cornerOff)));
        world.Frames(2);
        world.Put(world.Object("Walker"), {0, 1, 0});
        world.Frames(1);
        const std::string type = c.type;
        auto playing = [&](const char* name) { return world.On<ParticleSystem>(name).IsPlaying(); };
        // The door has two boxes, and the solid slab is listed first in the scene, so this looks
        // at the slab. Opening means both that the animation has changed and that the slab no
        // longer blocks.
        const bool doorOpened = world.On<Animator>("TrapDoor").CurrentState() == "Open" &&
                                !world.Object("TrapDoor").GetComponent<Collider>()->IsEnabled();
        const bool fell = world.On<Animator>("Tree").CurrentState() == "Falling";
        EXPECT_EQ(doorOpened, type == "Type3" || type == "Type5" || type == "Type6");
        EXPECT_EQ(fell, type == "Type3" || type == "Type6");
        // Leaves does not play on awake, so if it is playing, the event started it. Comparing with
        // fell ties the particles to the tree's fall in both directions.
        EXPECT_EQ(playing("Leaves"), fell);
        // Index 1 is the door's trigger box, which must stay enabled even when the slab is
        // switched off.
        EXPECT_EQ(world.Object("TrapDoor").GetComponents<Collider>()[1]->IsEnabled(), true)
            << "its volume stays";
        if (type == "Type1") {
            EXPECT_FALSE(world.On<Rigidbody>("Rock").IsKinematic());
            EXPECT_TRUE(playing("RockDust"));
            EXPECT_TRUE(Log::Contains("Remove Rock"));
            world.Seconds(0.5);
            // The rock starts at a height of 6, so it has to drop by more than one unit within
            // half a second.
            EXPECT_LT(world.Object("Rock").GetPosition().y, 5.0f) << "it falls";
        } else {
            EXPECT_TRUE(world.On<Rigidbody>("Rock").IsKinematic());
        }
        // Both fires share the name Eff_Fire, so a lookup by name could not tell them apart. Going
        // through all objects checks that the event handled the whole list.
        for (SceneObject* fire : world.engine.GetActiveScene().GetObjects()) {
            if (fire->GetName() != "Eff_Fire") continue;
            const ParticleSystem& p = *fire->GetComponent<ParticleSystem>();
            EXPECT_EQ(!fire->GetComponent<Collider>()->IsEnabled(), type == "Type2");
            // The scene sets speed 3 and size 1. These values and the reduced ones are exact in
            // binary floating point, so plain equality works.
            EXPECT_EQ(p.m_StartSpeed, type == "Type2" ? 0.5f : 3.0f);
            EXPECT_EQ(p.m_StartSize, type == "Type2" ? 0.25f : 1.0f);
        }
        if (type == "Type4") {
            EXPECT_EQ(world.On<Animator>("Floatie").CurrentState(), "Moving");
            EXPECT_TRUE(playing("Bubbles"));
            // Checked only after 1.1 s, when the move has ended: the start height 3 plus the
            // offset 4 gives 7.
            world.Seconds(1.1);
            EXPECT_NEAR(world.Object("Floatie").GetPosition().y, 7.0f, 1e-3f) << "carried along its offset";
        } else {
            EXPECT_EQ(world.On<Animator>("Floatie").CurrentState(), "Waiting");
        }
        const Collider& gate = *world.Object("Gate").GetComponent<Collider>();
        EXPECT_EQ(gate.IsTrigger(), type == "Type5") << "an open gate lets the hero through";
        // Type6 runs after Type5 and expects this line to be absent, so the check depends on the
        // log not carrying over from one world to the next.
        EXPECT_EQ(Log::Contains("gate open"), type == "Type5");
        EXPECT_EQ(world.On<ParticleSystem>("GateGlow").m_Looping, type != "Type5");
        // OffCorner is only in Type3's scene, so the lookup has to stay inside this branch.
        if (type == "Type3") {
            EXPECT_TRUE(world.Object("OffCorner").IsActiveSelf()) << "the corner is switched on";
        }
        // TurnPoint is in every scene. In Type3 the script refers to OffCorner instead, so
        // TurnPoint must stay on there.
        const bool cornerOff = !world.Object("TurnPoint").IsActiveSelf();
        EXPECT_EQ(cornerOff, type == "Type5" || type == "Type6") << "the corner is switched off";
    }
}

// During the second in which the gem lingers, neither a new touch nor a direct call may run the
// event again.
TEST_F(Collect, ItIsCollectedOnceThoughItLingersASecond) {
    ASSERT_TRUE(w.Load(Collectible("Type5", kAll)));
    w.Frames(2);
    Touch();
    ASSERT_EQ(Log::Count("gate open"), 1);
    SceneObject& gem = w.Object("Gem");
    // Back out and in again, and a second touch of the same volume while it is still there.
    w.Put(w.Object("Walker"), {-30, 1, 0});
    // Collecting switched this collider off. Without turning it on again the second touch would
    // meet nothing and prove nothing.
    gem.GetComponent<Collider>()->SetEnabled(true);
    Touch();
    // Calls the script directly, so the guard has to be in the collection itself and not only in
    // the disabled collider.
    gem.GetComponent<SimpleCollectibleScript>()->Collect();
    // Half a second is short enough for the first burst to be still there, so a second one would
    // show up as a count of two.
    w.Seconds(0.5);
    EXPECT_EQ(Log::Count("gate open"), 1);
    EXPECT_EQ(Bursts(w).size(), 1u);
}

// Covers fields that are absent, null entries in a list, and references to objects lacking the
// expected parts. For example, Type2 gets a null and then TurnPoint, which has no particle system.
TEST_F(Collect, WhatTheLevelLeavesOutIsSkippedAndTheRestStillHappens) {
    struct Case {
        const char* type;
        const char* fields;
        const char* logged;
    };
    // clang-format off
    const Case cases[] = {
        {"Type1", "", "Remove Rock"},
        {"Type2", R"("fireParticles": [null, {"ref": "corner"}])", nullptr},
        {"Type3", R"("trapDoor": {"ref": "door"})", nullptr},
        {"Type4", R"("floatie": {"ref": "gate"})", nullptr},
        {"Type5", R"("trapDoor": {"ref": "door"})", "gate open"},
        {"Type6", R"("shajara": {"ref": "corner"}, "trapDoor": {"ref": "door"})", nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PropWorld world;
        ASSERT_TRUE(world.Load(Collectible(c.type, c.fields)));
        world.Frames(2);
        world.Put(world.Object("Walker"), {0, 1, 0});
        world.Frames(1);
        // A null entry means that the case has no log line to look for.
        if (c.logged) {
            EXPECT_TRUE(Log::Contains(c.logged));
        }
        const std::string fields = c.fields;
        // The search is case-sensitive, so it matches the reference to "door" and not the field
        // name trapDoor. Cases without that reference skip the door check.
        if (fields.find("door") != std::string::npos) {
            EXPECT_FALSE(world.Object("TrapDoor").GetComponent<Collider>()->IsEnabled())
                << "the door still opens";
        }
        // This is past the one-second delay, so the gem being gone shows that collection ran to
        // its end despite the gaps.
        world.Seconds(1.2);
        EXPECT_EQ(world.Find("Gem"), nullptr);
    }
}

TEST_F(Collect, NoSoundNoBurst) {
    ASSERT_TRUE(w.Load(Collectible("NoType", R"("collectSound": "")")));
    w.Frames(2);
    Touch();
    // Proves that the gem really was collected, so the absence of a burst below is not just a
    // touch that failed.
    EXPECT_TRUE(Log::Contains("Do NoType Command"));
    EXPECT_TRUE(Bursts(w).empty());
}

TEST_F(Collect, ItSpinsAboutTheWorldVertical) {
    ASSERT_TRUE(w.Load(Collectible("NoType", "")));
    w.Frames(1);
    SceneObject& gem = w.Object("Gem");
    const Vec3 before = gem.GetRight();
    w.Seconds(0.5);  // 120 degrees a second
    const Vec3 after = gem.GetRight();
    // The right vector starts level and stays level only if the spin axis is vertical; any tilt
    // would give it a height.
    EXPECT_NEAR(after.y, 0.0f, 1e-5f);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN, hence the clamp. The result is an unsigned angle up to 180 degrees, enough for the 60
    // expected.
    const float turned = std::acos(std::clamp(Dot(before, after), -1.0f, 1.0f)) * kRadToDeg;
    // Half a second at 120 degrees a second is 60 degrees. The tolerance equals about 0.02 s of
    // spin.
    EXPECT_NEAR(turned, 60.0f, 2.5f);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// The look watches the collider it is given and starts sinking when that becomes a trigger, which
// is the same change that the Type5 event makes to its gate.
TEST(GateLook, AGateSinksAwayOnceItsColliderLetsTheHeroThrough) {
    test::PropWorld w;
    ASSERT_TRUE(w.Load(R"({"id": "gate", "name": "Gate", "position": [5, 3, 0],
        "colliders": [{"shape": "box", "size": [1, 6, 4]}],
        "components": [{"type": "GateLook", "m_Gate": {"ref": "gate", "component": "Collider"}, "m_SinkDepth": 6}]})"));
    w.Seconds(0.5);
    SceneObject& gate = w.Object("Gate");
    EXPECT_EQ(gate.GetPosition(), Vec3(5, 3, 0)) << "a closed gate stands";
    gate.GetComponent<Collider>()->SetTrigger(true);
    w.Seconds(0.4);
    // From height 3 the gate must have dropped by more than 2 but less than the full 6 after 0.4
    // s, which rules out both a jump to the end and a late start.
    EXPECT_LT(gate.GetPosition().y, 1.0f);
    EXPECT_GT(gate.GetPosition().y, -3.0f) << "it sinks over a while";
    // Runs well past the end of the movement, so a gate that kept sinking would be below 3 - 6 =
    // -3.
    w.Seconds(1.0);
    EXPECT_EQ(gate.GetPosition(), Vec3(5, -3, 0)) << "by its whole height, and no further";
}

}  // namespace
}  // namespace velmar
