// The hero's knife throw (the "Fire" element, the hero template's thrower and the knife template) and what
// a knife does to patrolling enemies, walls and everything else it meets.
#include "game/knife.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/throwable.hpp"
#include "input/player_input.hpp"
#include "level/backandforth.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "presentation/sprite_animator.hpp"
#include "prop_rig.hpp"

namespace velmar {
namespace {

using test::kPropFloor;
using test::PropWorld;

// Throws knives in a small world built from JSON text and checks their flight, what ends them and
// what they do to enemies. Hero and Boar write the objects, LoadCourse joins them to the floor and
// loads them, and Fire and Face then drive the hero through the pad. The tests let time run and
// read the result from the objects, their animations and sounds, and the log. A knife or body that
// may be destroyed is held in a Ref, which can still be asked whether its object is missing.
std::string Hero(float x = 0.0f) {
    return R"({"id": "hero", "template": "hero", "position": [)" + std::to_string(x) + ", 1, 0]}";
}

// A boar standing (its patrol running on the spot) with its feet on the floor at x.
std::string Boar(const std::string& name, float x, bool patrol = true) {
    const std::string at = std::to_string(x);
    // The name serves as the id too, so two boars in one course need different names. The object
    // is left open here for the branch below to finish.
    std::string o = R"({"id": ")" + name + R"(", "name": ")" + name +
                    R"(", "template": "boar", "position": [)" + at + ", 0, 0]";
    if (patrol) {
        o += R"(, "overrides": [{"type": "backandforth", "back": [)" + at + ", 0, 0], \"forth\": [" + at +
             ", 0, 0]}]}";
    } else {
        // An "enemy" that someone left without its patrol: the same, but a plain trigger volume.
        o = R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "tag": "enemy", "position": [)" + at +
            R"(, 0, 0], "colliders": [{"shape": "capsule", "direction": 0, "radius": 0.55, "height": 2.1,)"
            R"( "center": [0, 0.62, 0], "isTrigger": true}]})";
    }
    return o;
}

// The test framework builds a new fixture for each test, so no knife, body or pad state carries
// over from one test to the next.
class Throw : public ::testing::Test {
protected:
    void LoadCourse(const std::string& extra = "") {
        // The comma goes in only with an extra object, since a trailing one would break the JSON
        // list.
        ASSERT_TRUE(w.Load(std::string(kPropFloor) + "," + Hero() + (extra.empty() ? "" : "," + extra)));
        w.Frames(3);
    }
    void Fire() {
        w.pad->Press("Fire");
        // The button stays down for a whole frame, and two more follow its release, so LastKnife
        // can be read as soon as Fire returns.
        w.Frames(1);
        w.pad->Release("Fire");
        w.Frames(2);
    }
    // Faces the hero: a short push of the stick, then let go and let him stand.
    void Face(float sense) {
        w.pad->SetAxis("Horizontal", sense);
        w.Frames(3);
        w.pad->SetAxis("Horizontal", 0.0f);
        // The push also moves the hero, so positions are worth reading only after this wait.
        w.Seconds(0.5);
    }
    Throwable& Thrower() { return w.On<Throwable>("Thrower"); }
    // A bare pointer: a test that waits past the end of the knife must put it in a Ref first.
    SceneObject* LastKnife() { return Thrower().GetLastKnife(); }

    PropWorld w;
};

TEST_F(Throw, AKnifeFliesTheWayTheHeroFacesAndIsGoneAfterTwoSeconds) {
    LoadCourse();
    for (const float sense : {1.0f, -1.0f}) {
        SCOPED_TRACE(sense);
        Face(sense);
        // The x scale of the hook shows the facing: 1 for right, -1 for left.
        EXPECT_EQ(w.Object("SpriteHook").GetLocalScale().x, sense);
        const float heroX = w.Object("Hero").GetPosition().x;
        Fire();
        Ref<SceneObject> knife = LastKnife();
        ASSERT_NE(knife, nullptr);
        EXPECT_EQ(w.On<SpriteAnimator>("Visual").GetCurrentAnimationName(),
                  std::optional<std::string>("Throw"));
        EXPECT_TRUE(w.IsSoundPlaying("ThrowSound"));
        const Knife& k = *knife->GetComponent<Knife>();
        EXPECT_EQ(k.direction, sense > 0 ? 1 : -1);
        EXPECT_EQ(k.characterXScale.Get(), &w.Object("SpriteHook"));
        // Thrown left, it takes the scale that mirrors the template, so it points where it flies.
        EXPECT_EQ(knife->GetLocalScale(), sense > 0 ? Vec3(-5, 5, 5) : Vec3(5, 5, 5));
        // From his hand: a unit above his sprite anchor, the lower end of his capsule's core (0.25 above
        // his feet), flying along x at its speed.
        EXPECT_NEAR(knife->GetPosition().y, 1.25f, 0.01f);
        const float x0 = knife->GetPosition().x;
        w.Seconds(0.5);
        ASSERT_FALSE(knife.IsMissing());
        // Multiplying by sense makes a leftward flight positive too, so one check serves both
        // ways: from -1 to -15 is -14, times -1 gives 14.
        EXPECT_NEAR((knife->GetPosition().x - x0) * sense, 0.5f * k.speed, 0.6f);
        EXPECT_GT((knife->GetPosition().x - heroX) * sense, 10.0f);
        // With the 0.5 s above this makes 2.1 s, just past the lifetime; the assert before it
        // shows the knife did not go early.
        w.Seconds(1.6);
        EXPECT_TRUE(knife.IsMissing()) << "a knife lives two seconds";
    }
}

TEST_F(Throw, KillsAPatrollingEnemyAndIsDestroyed) {
    LoadCourse(
        Boar("Boar", 8.0f) + "," +
        R"({"id": "walk", "name": "Wolf", "template": "wolf", "position": [-12, 0, 0],)"
        R"( "overrides": [{"type": "backandforth", "back": [-14, 0, 0], "forth": [-10, 0, 0], "speed": 0.5}]})");
    SceneObject& boar = w.Object("Boar");
    const Ref<SceneObject> boarRef(&boar);  // read after the body is freed
    Fire();
    Ref<SceneObject> knife = LastKnife();
    ASSERT_NE(knife, nullptr);
    w.Seconds(0.4);
    EXPECT_TRUE(knife.IsMissing());
    // One meeting, one log line: a second would mean that the knife had struck again.
    EXPECT_EQ(Log::Count("met"), 1);
    EXPECT_TRUE(boar.GetComponent<backandforth>()->dead);
    EXPECT_TRUE(w.IsSoundPlaying("Boar"));
    EXPECT_FALSE(boar.GetComponent<Collider>()->IsEnabled()) << "the hero can walk through the body";
    // The animator is given two frames to reach the state that the kill asked for.
    w.Frames(2);
    EXPECT_EQ(boar.GetComponent<Animator>()->CurrentState(), "Die");
    // The other way, the wolf patrols: it freezes where the knife meets it.
    Face(-1.0f);
    SceneObject& wolf = w.Object("Wolf");
    const Ref<SceneObject> wolfRef(&wolf);
    Fire();
    w.Seconds(0.6);
    ASSERT_TRUE(wolf.GetComponent<backandforth>()->dead);
    // The wolf was walking, so the place is taken only once it is known to be dead.
    const Vec3 frozen = wolf.GetPosition();
    // The phase is compared as well, because a patrol could go on counting while its object stands
    // still.
    const float phase = wolf.GetComponent<backandforth>()->phase;
    w.Seconds(1.0);
    EXPECT_EQ(wolf.GetPosition(), frozen);
    EXPECT_EQ(wolf.GetComponent<backandforth>()->phase, phase);
    // The boar has been dead for at least 0.5 + 0.6 + 1.0 = 2.1 s by now. The wolf fell during the
    // 0.6 s wait, so its body is less than two seconds old until the 1.2 s below have passed.
    EXPECT_TRUE(boarRef.IsMissing()) << "a body lies two seconds";
    EXPECT_FALSE(wolfRef.IsMissing());
    w.Seconds(1.2);
    EXPECT_TRUE(wolfRef.IsMissing());
}

TEST_F(Throw, AnEnemyTheHeroRunsIntoKillsHimAndAttacks) {
    LoadCourse(Boar("Boar", 6.0f));
    // Nothing is thrown here: the hero himself touches the boar, which then plays "Attack" and not
    // "Die".
    w.pad->SetAxis("Horizontal", 1.0f);
    w.Seconds(0.6);
    EXPECT_TRUE(Log::Contains("Death triggered by: Boar"));
    EXPECT_EQ(w.On<Animator>("Boar").CurrentState(), "Attack");
    EXPECT_EQ(w.On<SpriteAnimator>("Visual").GetCurrentAnimationName(), std::optional<std::string>("Death"));
}

TEST_F(Throw, OneKnifeKillsOneEnemyEvenWhenTwoStandTogether) {
    // Both stand on the same point, so one knife reaches the two colliders together.
    LoadCourse(Boar("Boar", 8.0f) + "," + Boar("Boar2", 8.0f));
    Fire();
    w.Seconds(0.5);
    const bool first = w.Object("Boar").GetComponent<backandforth>()->dead;
    const bool second = w.Object("Boar2").GetComponent<backandforth>()->dead;
    // On two flags, unequal means exactly one is set; both alive fails as surely as both dead.
    EXPECT_NE(first, second) << "exactly one dies";
    EXPECT_EQ(Log::Count("met"), 1);
    // The next knife takes the other.
    Fire();
    // About a second after the first kill the first body still lies there, so both can be looked
    // up by name below. Its collider is off and does not stop this knife.
    w.Seconds(0.5);
    EXPECT_TRUE(w.Object("Boar").GetComponent<backandforth>()->dead);
    EXPECT_TRUE(w.Object("Boar2").GetComponent<backandforth>()->dead);
}

TEST_F(Throw, WallsAndOtherVolumesEndAKnifeButTheHeroRopesCornersAndKnivesDoNot) {
    struct Case {
        const char* name;
        const char* object;  // 6 units ahead of the hero
        bool ends;
    };
    // clang-format off
    const Case cases[] = {
        {"wall", R"({"id": "o", "name": "Wall", "position": [6, 2, 0], "scale": [1, 4, 4], "colliders": [{"shape": "box"}]})", true},
        {"checkpoint volume", R"({"id": "o", "name": "Zone", "position": [6, 2, 0], "scale": [1, 4, 4], "colliders": [{"shape": "box", "isTrigger": true}]})", true},
        {"zipline", R"({"id": "o", "name": "Rope", "tag": "zipline", "position": [6, 2, 0], "scale": [1, 4, 4], "colliders": [{"shape": "box", "isTrigger": true}]})", false},
        {"turn trigger", R"({"id": "o", "name": "Turn", "tag": "wtp", "position": [6, 2, 0], "scale": [1, 4, 4], "colliders": [{"shape": "box", "isTrigger": true}]})", false},
        {"another hero", R"({"id": "o", "name": "Other", "tag": "Player", "position": [6, 1, 0], "colliders": [{"shape": "capsule", "radius": 0.25, "height": 2, "body": "kinematic"}]})", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each case, so a knife that flies on cannot meet the object of the
        // next one. Fire drives the fixture's world, hence the presses written out below.
        PropWorld world;
        ASSERT_TRUE(world.Load(std::string(kPropFloor) + "," + Hero() + "," + c.object));
        world.Frames(3);
        world.pad->Press("Fire");
        world.Frames(1);
        world.pad->Release("Fire");
        Ref<SceneObject> knife = world.On<Throwable>("Thrower").GetLastKnife();
        ASSERT_NE(knife, nullptr);
        world.Seconds(0.5);  // 14 units of flight
        // Half a second is well within the two seconds a knife lives, so a missing knife was ended
        // by the object and not by its age.
        EXPECT_EQ(knife.IsMissing(), c.ends);
        EXPECT_EQ(Log::Count("met"), 0);
    }
}

TEST_F(Throw, TwoQuickThrowsBothFly) {
    LoadCourse();
    w.pad->Press("Fire");
    w.Frames(1);
    w.pad->Release("Fire");
    w.Frames(2);
    Ref<SceneObject> first = LastKnife();
    w.pad->Press("Fire");
    w.Frames(1);
    w.pad->Release("Fire");
    w.Frames(1);
    Ref<SceneObject> second = LastKnife();
    // Without this, a second press that threw nothing would leave both Refs on the same knife and
    // the checks below would still pass.
    ASSERT_NE(first, second);
    w.Seconds(0.3);
    EXPECT_FALSE(first.IsMissing());
    EXPECT_FALSE(second.IsMissing());
}

TEST_F(Throw, AnEnemyWithoutAPatrolOrAlreadyDeadOnlyEndsTheKnife) {
    LoadCourse(Boar("Stray", 6.0f, /*patrol=*/false) + "," + Boar("Dead", -6.0f));
    // Only the flag is set, with no kill behind it, so the collider stays on for the knife to hit
    // and no removal of the body is under way.
    w.Object("Dead").GetComponent<backandforth>()->dead = true;
    Fire();
    Ref<SceneObject> knife = LastKnife();
    w.Seconds(0.4);
    EXPECT_TRUE(knife.IsMissing());
    // The log line counts meetings with an enemy, not kills: this one has no patrol to stop and
    // still adds one.
    EXPECT_EQ(Log::Count("met"), 1);
    Face(-1.0f);
    Fire();
    knife = LastKnife();
    w.Seconds(0.4);
    EXPECT_TRUE(knife.IsMissing());
    EXPECT_EQ(Log::Count("met"), 2);
    // Longer than the two seconds a killed body lies, so a wrongly started removal would show.
    w.Seconds(2.5);
    EXPECT_TRUE(w.Object("Dead").IsAlive()) << "only a kill removes an enemy";
    EXPECT_TRUE(w.Object("Stray").IsAlive());
    EXPECT_FALSE(w.IsSoundPlaying("Dead"));
}

TEST_F(Throw, AThrowSkipsWhatTheLevelDataLeavesOut) {
    // A thrower alone (no hero around it), one without a template, and one whose template is no knife.
    ASSERT_TRUE(w.Load(std::string(kPropFloor) + R"(,
        {"id": "a", "name": "Alone", "components": [{"type": "Throwable", "Template": {"template": "knife"}}]},
        {"id": "b", "name": "NoTemplate", "components": [{"type": "Throwable", "character": {"ref": "a"}}]},
        {"id": "plain", "name": "Plain", "active": false},
        {"id": "c", "name": "NotAKnife", "components": [{"type": "Throwable", "Template": {"ref": "plain"},
                                                          "character": {"ref": "a"}}]})"));
    // The components report their missing settings during these frames, before any throw is asked
    // for.
    w.Frames(2);
    EXPECT_TRUE(Log::Contains("Throwable on \"Alone\": character is not set"));
    EXPECT_TRUE(Log::Contains("Throwable on \"NoTemplate\": Template is not set"));
    const size_t objects = w.engine.GetActiveScene().ObjectCount();
    // Called directly, as this course has no hero to throw through the pad. The object count taken
    // above shows that neither call made anything.
    w.On<Throwable>("Alone").throwing();
    w.On<Throwable>("NoTemplate").throwing();
    EXPECT_EQ(w.engine.GetActiveScene().ObjectCount(), objects)
        << "nothing to throw from, or nothing to throw";
    // Here both settings are present, so a copy is made and kept as the last knife although it has
    // no Knife on it; the frames after it must run without trouble.
    w.On<Throwable>("NotAKnife").throwing();
    ASSERT_NE(w.On<Throwable>("NotAKnife").GetLastKnife(), nullptr);
    w.Frames(3);
}

TEST_F(Throw, ADeadHeroThrowsNothing) {
    LoadCourse();
    w.pad->Press("Fire");
    w.Frames(1);
    // The hero dies in the step that latched the press: his input is switched off with the press latched.
    w.Object("Hero").GetComponent<PlayerInput>()->SetEnabled(false);
    // Whatever the first frame left, possibly nothing, is the mark: a later throw would replace
    // it.
    Ref<SceneObject> knife = LastKnife();
    w.pad->Release("Fire");
    w.Seconds(1.0);
    EXPECT_EQ(LastKnife(), knife) << "no knife every step from a press left latched";
}

}  // namespace
}  // namespace velmar
