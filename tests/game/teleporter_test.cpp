// Teleporter pads in each mode, their destination lists, arrivals, tags, and the switch that powers a pad.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/custom_teleporter.hpp"
#include "game/turn_on_teleporter.hpp"
#include "platform/render/particle_system.hpp"
#include "prop_rig.hpp"

namespace velmar {
namespace {

using test::PropWorld;
using test::Walker;

// A pad whose volume stands on the ground at x: 2 wide, 2 high. `fields` are its CustomTeleporter fields.
std::string Pad(const std::string& name, float x, const std::string& fields) {
    // `fields` must hold at least one JSON member and no trailing comma, because it is pasted
    // straight after one. Its box spans heights 0 to 2, so a walker put at height 1 is in the
    // middle of it. The name doubles as the id, which lets To() and w.Object() use the same
    // string.
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "colliders": [{"shape": "box", "center": [0, 1, 0], "size": [2, 2, 4], "isTrigger": true}],)"
           R"( "components": [{"type": "CustomTeleporter", "objectTag": "", "teleportSound": {"ref": ")" +
           name + R"(", "component": "AudioSource"}, )" + fields +
           R"(}, {"type": "AudioSource", "m_Clip": "Teleport"}]})";
}

// Builds the destination member for Pad()'s `fields`: To({"B", "C"}) gives "destinationPad":
// [{"ref": "B"}, {"ref": "C"}], and To({}) gives an empty list. It has no trailing comma, so it
// can stand last.
std::string To(std::initializer_list<const char*> pads) {
    std::string s = R"("destinationPad": [)";
    bool first = true;
    for (const char* p : pads) {
        s += std::string(first ? "" : ", ") + R"({"ref": ")" + p + R"("})";
        first = false;
    }
    return s + "]";
}

// Clear of the volumes in these tests: a pad at x = 0 reaches only to -1, the crate waits at -20
// and the switch volume starts at -29.
const Vec3 kAway{-10, 1, 0};

// A world with pads, a walker tagged "Player" and an untagged crate.
class Pads {
public:
    // `objects` must not be empty, since the two walkers are appended after a comma. A failed
    // ASSERT_TRUE returns from Load() only; the calling test carries on.
    void Load(const std::string& objects) {
        ASSERT_TRUE(
            w.Load(objects + "," + Walker("Walker", kAway) + "," + Walker("Crate", {-20, 1, 0}, "Untagged")));
        w.Frames(2);
    }
    SceneObject& Walk() { return w.Object("Walker"); }
    CustomTeleporter& On(const char* pad) { return w.On<CustomTeleporter>(pad); }
    // Frames until the walker is within half a unit of the spot above the pad; -1 when it never got there.
    double SecondsUntilAt(const char* pad, double limit) {
        const Vec3 spot = w.Object(pad).GetPosition() + Vec3{0, 1, 0};
        // The position is checked before a frame is run, so a walker already there gives 0.0. A
        // limit of 0.2 allows 12 frames. Callers tell success by a result of at least 0.0.
        for (int frame = 0; frame <= static_cast<int>(limit * 60.0); ++frame) {
            if (Distance(Walk().GetPosition(), spot) < 0.5f) return frame / 60.0;
            w.Frames(1);
        }
        return -1.0;
    }
    // Much tighter than the half unit above: the teleport has to land exactly one unit over the
    // pad's origin.
    bool At(const char* pad) {
        return Distance(Walk().GetPosition(), w.Object(pad).GetPosition() + Vec3{0, 1, 0}) < 1e-4f;
    }

    PropWorld w;
};

TEST(Teleporter, EachModeSendsTheSubjectToItsFirstDestinationWithItsSound) {
    struct Case {
        const char* mode;
        double atLeast, atMost;  // seconds after stepping on
        bool press;
    };
    // clang-format off
    const Case cases[] = {
        {R"("instantTeleport": true)", 0.0, 0.07, false},
        {R"("delayedTeleport": true, "teleportTime": 1)", 0.95, 1.07, false},
        {R"("buttonTeleport": true, "buttonName": "TeleportEnter")", 0.5, 0.57, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Pads p;
        // B and C are given no mode, so the walker stays where it lands although both list A as a
        // destination.
        p.Load(Pad("A", 0, std::string(c.mode) + ", " + To({"B", "C"})) + "," + Pad("B", 20, To({"A"})) +
               "," + Pad("C", 40, To({"A"})));
        p.w.Put(p.Walk(), {0, 1, 0});
        if (c.press) {
            p.w.Seconds(0.5);
            EXPECT_TRUE(p.At("A") || Distance(p.Walk().GetPosition(), {0, 1, 0}) < 1e-4f)
                << "no press, no teleport";
            p.w.pad->Press("TeleportEnter");
        }
        // The 2/60 stands for the frames spent in Put(). An instant teleport found at once gives
        // 0.033, and the 0.07 bound leaves two frames to spare. A walker that never arrives adds
        // -1, which makes the sum negative and fails even the lower bound of 0.0.
        const double t = (c.press ? 0.5 : 0.0) + 2.0 / 60.0 + p.SecondsUntilAt("B", 2.0);
        EXPECT_GE(t, c.atLeast);
        EXPECT_LE(t, c.atMost);
        EXPECT_TRUE(p.At("B"));
        EXPECT_TRUE(p.w.IsSoundPlaying("A"));
        EXPECT_TRUE(p.On("B").arrived);
        p.w.pad->Release("TeleportEnter");
    }
}

TEST(Teleporter, ARandomPadPicksAmongItsDestinations) {
    Pads p;
    p.Load(Pad("A", 0, R"("instantTeleport": true, "randomTeleport": true, )" + To({"B", "C"})) + "," +
           Pad("B", 20, To({})) + "," + Pad("C", 40, To({})));
    std::set<std::string> reached;
    // With even picks, 20 trips all ending on the same pad would happen about once in 524,288 runs
    // (2 / 2^20). Putting the walker away after each trip makes the next one a new entry on A.
    for (int i = 0; i < 20; ++i) {
        p.w.Put(p.Walk(), {0, 1, 0});
        p.w.Frames(2);
        for (const char* pad : {"B", "C"})
            if (p.At(pad)) reached.insert(pad);
        p.w.Put(p.Walk(), kAway);
    }
    EXPECT_EQ(reached, (std::set<std::string>{"B", "C"}));
}

TEST(Teleporter, AnEmptyListOrADestinationWithoutItsPadDoesNothing) {
    Pads p;
    p.Load(Pad("Empty", 0, R"("instantTeleport": true, )" + To({})) + "," +
           Pad("Bad", 10, R"("delayedTeleport": true, "teleportTime": 0.2, )" + To({"Plain"})) + "," +
           R"({"id": "Plain", "name": "Plain", "position": [30, 0, 0]})");
    for (const float x : {0.0f, 10.0f}) {
        p.w.Put(p.Walk(), {x, 1, 0});
        p.w.Seconds(1.0);
        EXPECT_EQ(p.Walk().GetPosition(), Vec3(x, 1, 0));
    }
    // The walker has stood here for 1 s, five times the 0.2 s delay. A countdown that never
    // started over would be near -0.8, outside the accepted 0 to 0.4.
    EXPECT_NEAR(p.On("Bad").curTeleportTime, 0.2f, 0.2f) << "its delay keeps running round";
}

TEST(Teleporter, AnArrivalIsNotSentOnUntilItHasLeftThePad) {
    Pads p;
    // The two pads point at each other and both act at once, so without the arrival mark the
    // walker would bounce between them.
    p.Load(Pad("A", 0, R"("instantTeleport": true, )" + To({"B"})) + "," +
           Pad("B", 20, R"("instantTeleport": true, )" + To({"A"})));
    p.w.Put(p.Walk(), {0, 1, 0});
    ASSERT_GE(p.SecondsUntilAt("B", 0.2), 0.0);
    // The source pad has let go at once: asked again before its exit is reported, it sends nothing.
    EXPECT_FALSE(p.On("A").inside);
    EXPECT_EQ(p.On("A").subject.Get(), nullptr);
    p.On("A").Teleport();
    EXPECT_TRUE(p.At("B"));
    p.w.Seconds(1.0);
    EXPECT_TRUE(p.At("B")) << "not sent straight back";
    EXPECT_TRUE(p.On("B").inside);
    p.w.Put(p.Walk(), kAway);
    EXPECT_FALSE(p.On("B").arrived);
    p.w.Put(p.Walk(), {20, 1, 0});
    EXPECT_GE(p.SecondsUntilAt("A", 0.2), 0.0) << "once it has left, the pad sends it on";
}

TEST(Teleporter, OnlyTheSubjectLeavingEndsItsStayAndOneDestroyedInsideCancels) {
    Pads p;
    p.Load(Pad("A", 0, R"("delayedTeleport": true, "teleportTime": 1, )" + To({"B"})) + "," +
           Pad("B", 20, To({})));
    SceneObject& crate = p.w.Object("Crate");
    p.w.Put(crate, {0, 1, 0});
    p.w.Put(p.Walk(), {0, 1, 0});  // the walker is the subject now
    p.w.Seconds(0.3);
    p.w.Put(crate, {-20, 1, 0});  // another object walking out must not reset the walker's delay
    EXPECT_TRUE(p.On("A").inside);
    // The two Put() calls since the walker stepped on count as 4 frames, so about 0.63 s of the
    // delay is left. Had the crate's exit restarted it, the sum would come to roughly 1.3; the 1.5
    // s limit is long enough to show that as a wrong time.
    const double t = 0.3 + 4.0 / 60.0 + p.SecondsUntilAt("B", 1.5);
    EXPECT_NEAR(t, 1.0, 0.08);

    // A subject destroyed while inside: the pad is empty again and sends nothing.
    p.w.Put(crate, {0, 1, 0});
    ASSERT_EQ(p.On("A").subject.Get(), &crate);
    p.w.Seconds(0.3);
    crate.Destroy();
    p.w.Frames(2);
    EXPECT_FALSE(p.On("A").inside);
    EXPECT_EQ(p.On("A").subject.Get(), nullptr);
    // Back at the full teleportTime, so the next subject gets the whole delay.
    EXPECT_FLOAT_EQ(p.On("A").curTeleportTime, 1.0f);
    // Runs past the 1 s delay, so a countdown still going for the destroyed crate would end within
    // this time.
    p.w.Seconds(1.5);
}

TEST(Teleporter, TheTagFilterChoosesWhoIsSent) {
    struct Case {
        const char* tag;
        bool walker, crate;
    };
    // The last tag reads like a hint but is matched literally; neither "Player" nor "Untagged"
    // equals it, so nobody is sent.
    for (const Case& c : {Case{"", true, true}, Case{"Player", true, false},
                          Case{"if empty, any object will tp", false, false}}) {
        SCOPED_TRACE(c.tag);
        Pads p;
        // Written out by hand because Pad() fixes objectTag to an empty string.
        p.Load(
            R"({"id": "A", "name": "A", "position": [0, 0, 0],)"
            R"( "colliders": [{"shape": "box", "center": [0, 1, 0], "size": [2, 2, 4], "isTrigger": true}],)"
            R"( "components": [{"type": "CustomTeleporter", "instantTeleport": true, "objectTag": ")" +
            std::string(c.tag) + R"(", )" + To({"B"}) + "}]}," + Pad("B", 20, To({})));
        for (SceneObject* o : {&p.Walk(), &p.w.Object("Crate")}) {
            const bool sent = o == &p.Walk() ? c.walker : c.crate;
            p.w.Put(*o, {0, 1, 0});
            p.w.Frames(2);
            EXPECT_EQ(Distance(o->GetPosition(), {20, 1, 0}) < 1e-4f, sent) << o->GetName();
            // Takes the object off A or B before the next one is tried, so the two never share a
            // pad.
            p.w.Put(*o, {-30, 1, 0});
        }
    }
}

TEST(Teleporter, AButtonPadSendsAnArrivalOnTheNextPressAndADelayedPadLeftEarlyStartsAgain) {
    Pads p;
    p.Load(Pad("A", 0, R"("instantTeleport": true, )" + To({"B"})) + "," +
           Pad("B", 20, R"("buttonTeleport": true, "buttonName": "TeleportEnter", )" + To({"C"})) + "," +
           Pad("C", 40, R"("delayedTeleport": true, "teleportTime": 1, )" + To({"D"})) + "," +
           Pad("D", 60, To({})));
    p.w.Put(p.Walk(), {0, 1, 0});
    ASSERT_GE(p.SecondsUntilAt("B", 0.2), 0.0);
    p.w.Frames(3);
    EXPECT_FALSE(p.On("B").arrived) << "entering a button pad clears its arrival";
    p.w.pad->Press("TeleportEnter");
    ASSERT_GE(p.SecondsUntilAt("C", 0.1), 0.0);
    p.w.pad->Release("TeleportEnter");
    // C is an arrival: it waits until the walker leaves; then its full delay counts from each entry.
    p.w.Seconds(1.5);
    EXPECT_TRUE(p.At("C"));
    p.w.Put(p.Walk(), kAway);
    p.w.Put(p.Walk(), {40, 1, 0});
    // Two stays of 0.6 s add up to 1.2 s, more than the 1 s delay, while neither reaches it alone.
    // A count carried over from the first stay would have sent the walker to D by the check below;
    // a fresh one has about 0.4 s to go.
    p.w.Seconds(0.6);
    p.w.Put(p.Walk(), kAway);
    p.w.Put(p.Walk(), {40, 1, 0});
    p.w.Seconds(0.6);
    EXPECT_FALSE(p.At("D")) << "the delay started again on re-entry";
    EXPECT_GE(p.SecondsUntilAt("D", 0.6), 0.0);
}

TEST(Teleporter, ASwitchPowersItsPad) {
    Pads p;
    p.Load(Pad("A", 0, R"("instantTeleport": true, "teleportPadOn": false, )" + To({"B"})) + "," +
           Pad("B", 20, To({})) + R"(,
         {"id": "Switch", "name": "Switch", "position": [-30, 1, 0],
          "colliders": [{"shape": "box", "size": [2, 2, 4], "isTrigger": true}],
          "components": [{"type": "TurnOnTeleporter", "Teleporter": {"ref": "A"}}]})");
    // The pad's effect, off until powered.
    SceneObject& a = p.w.Object("A");
    auto* effect = a.AddComponent<ParticleSystem>();
    // The effect is added after the scene has loaded, so it is also stopped by hand; IsPlaying()
    // further down then shows that the switch started it.
    effect->m_PlayOnAwake = false;
    effect->Stop();
    p.w.Put(p.Walk(), {0, 1, 0});
    p.w.Seconds(0.5);
    EXPECT_FALSE(p.At("B")) << "an unpowered pad sends nothing";
    p.w.Put(p.w.Object("Crate"), {-30, 1, 0});
    EXPECT_FALSE(p.On("A").teleportPadOn) << "only the hero works the switch";
    SceneObject& hero = p.w.Object("Crate");
    hero.SetTag("Player");
    // Out and in again, so that the crate enters the switch's volume with its new tag.
    p.w.Put(hero, {-20, 1, 0});
    p.w.Put(hero, {-30, 1, 0});
    EXPECT_TRUE(p.On("A").teleportPadOn);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_FLOAT_EQ(effect->m_Lifetime, 3.0f);
    EXPECT_GE(p.SecondsUntilAt("B", 0.1), 0.0) << "the walker still inside goes at once";
}

}  // namespace
}  // namespace velmar
