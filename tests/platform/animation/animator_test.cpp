/*
 * Tests the animation code from the bottom up: curves give values over time, a state machine plays
 * a controller's clips, and sprite sheets and the library supply ready-made controllers. Update
 * advances the current state, follows transitions, and sends property values, sprite frames and
 * events to the binding. The tests attach a recording binding before the first Play or Update,
 * then compare what arrived with values worked out by hand. Update takes its time step directly,
 * so the state machine tests need no engine.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/animation/controller_library.hpp"
#include "platform/engine.hpp"
#include "platform/animation/sprite_animation.hpp"
#include "platform/render/procedural_art.hpp"

namespace velmar {
namespace {

// Takes the place of an animated object. It keeps the latest value of each property and the latest
// sprite frame, but appends events, so their order and number can be checked. A frame of -1 means
// that none has been set.
struct RecordingBinding : AnimationBinding {
    std::map<std::string, float, std::less<>> values;
    std::vector<std::string> events;
    int frame = -1;
    std::function<void(std::string_view)> onEvent;
    bool SetFloat(std::string_view p, float v) override {
        values[std::string(p)] = v;
        return true;
    }
    void SetSpriteFrame(int f) override { frame = f; }
    void InvokeEvent(std::string_view fn, std::string_view arg) override {
        // An event with an argument is stored as name:argument, for example Opened:left, and one
        // without as the bare name.
        events.push_back(std::string(fn) + (arg.empty() ? "" : ":" + std::string(arg)));
        // The callback runs after the event is stored, so events caused by the callback come later
        // in the list. It may call back into the state machine that is sending the event.
        if (onEvent) onEvent(fn);
    }
};

// The line climbs 2 per unit of time, so 0.5 gives 1, while -1 and 3 hold the end values 0 and 4.
TEST(AnimationCurve, HermiteKeysHitTheirValuesAndHoldOutsideTheRange) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    struct Case {
        float t, v;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 1}, Case{1, 2}, Case{2, 4}, Case{3, 4}}) {
        EXPECT_NEAR(line.Evaluate(c.t), c.v, 1e-5f) << c.t;
    }
    // A Hermite ease with flat ends follows 3t^2 - 2t^3, which gives 0.028 at 0.1 and 0.972 at
    // 0.9.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
    EXPECT_GT(ease.Evaluate(0.9f), 0.9f);  // slow end
    AnimationCurve keys;
    // The keys are added in reverse order; the curve must sort them by time.
    keys.AddKey({1.0f, 10.0f});
    keys.AddKey({0.0f, 5.0f});
    EXPECT_EQ(keys.Keys().front().time, 0.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
}

TEST(AnimationCurve, LoopsOrRunsBackAndForthOutsideItsKeysAsItsWrapModesSay) {
    // Keys from time 1 to 3, values 0 to 4.
    AnimationCurve loop = AnimationCurve::Linear(1, 0, 3, 4);
    loop.m_PreWrapMode = loop.m_PostWrapMode = CurveWrapMode::Loop;
    AnimationCurve ping = AnimationCurve::Linear(1, 0, 3, 4);
    ping.m_PreWrapMode = ping.m_PostWrapMode = CurveWrapMode::PingPong;
    // Wrapping works on the offset from the first key, with a span of 2 and a value of twice the
    // offset. Time 3.5 has offset 2.5: looping leaves 0.5, value 1, while running back leaves 1.5,
    // value 3. Time 0.5 has offset -0.5: looping gives 1.5, value 3, and mirroring gives 0.5,
    // value 1.
    struct Case {
        float t, looped, pingPonged;
    };
    // clang-format off
    for (const Case& c : {Case{2, 2, 2}, Case{3.5f, 1, 3}, Case{5, 0, 0}, Case{6, 2, 2}, Case{0.5f, 3, 1},
                          Case{-1, 0, 4}, Case{-1.5f, 3, 3}}) {
        // clang-format on
        EXPECT_NEAR(loop.Evaluate(c.t), c.looped, 1e-4f) << c.t;
        EXPECT_NEAR(ping.Evaluate(c.t), c.pingPonged, 1e-4f) << c.t;
    }
    // A single key has a span of zero, by which no offset can be wrapped.
    AnimationCurve one = AnimationCurve::Constant(7);
    one.m_PostWrapMode = CurveWrapMode::PingPong;
    EXPECT_EQ(one.Evaluate(100.0f), 7.0f) << "a curve with no span holds its value";
}

// A door that cycles Closed, Open, Shut and back to Closed. The Open trigger starts it; the other
// two moves follow when their clip ends. Closed is added first and is the state a new machine
// starts in. Open and Shut set no length and last until their final key, 0.5 s and 0.25 s.
std::shared_ptr<AnimatorController> DoorController() {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip closed;
    closed.name = "Closed";
    closed.loop = true;
    closed.tracks.push_back({"localEulerAngles.z", AnimationCurve::Constant(0)});
    closed.length = 1.0f;
    c->AddClipState(closed);
    AnimationClip open;
    open.name = "Open";
    open.tracks.push_back({"localEulerAngles.z", AnimationCurve::Linear(0, 0, 0.5f, 90)});
    open.events.push_back({0.0f, "PlayCreak", ""});
    open.events.push_back({0.5f, "Opened", "left"});
    c->AddClipState(open);
    AnimationClip shut;
    shut.name = "Shut";
    shut.tracks.push_back({"localEulerAngles.z", AnimationCurve::Linear(0, 90, 0.25f, 0)});
    c->AddClipState(shut);
    c->transitions.push_back({"Closed", "Open", "Open", 1.0f});
    c->transitions.push_back({"Open", "Shut", "", 1.0f});
    c->transitions.push_back({"Shut", "Closed", "", 1.0f});
    return c;
}

TEST(AnimationStateMachine, TriggersMoveBetweenStatesAndClipsDriveProperties) {
    // Declared before the machine, so it is destroyed after the machine that holds its address.
    RecordingBinding b;
    AnimationStateMachine a(DoorController());
    a.SetBinding(&b);
    EXPECT_EQ(a.CurrentState(), "Closed");
    EXPECT_TRUE(a.HasState("Open"));
    EXPECT_FALSE(a.HasState("Open", 1));
    EXPECT_FALSE(a.HasState("Ajar"));
    a.Update(0.1f);
    EXPECT_EQ(b.values["localEulerAngles.z"], 0.0f);

    // The trigger acts at once, although Closed is just 0.1 s into its one-second clip. The whole
    // 0.25 s is then spent in Open, half of its 0.5 s, hence 45 degrees.
    a.SetTrigger("Open");
    a.Update(0.25f);
    EXPECT_EQ(a.CurrentState(), "Open");
    EXPECT_FALSE(a.IsTriggerSet("Open"));
    EXPECT_NEAR(b.values["localEulerAngles.z"], 45.0f, 1e-3f);
    EXPECT_EQ(b.events, std::vector<std::string>{"PlayCreak"});
    a.Update(0.25f);
    // At its end the clip fires its last event and the exit-time transition starts "Shut".
    EXPECT_EQ(b.events, (std::vector<std::string>{"PlayCreak", "Opened:left"}));
    EXPECT_EQ(a.CurrentState(), "Shut");
    EXPECT_NEAR(b.values["localEulerAngles.z"], 90.0f, 1e-3f);
    // 0.3 s outlasts the 0.25 s of Shut, so this update also crosses into Closed and applies its
    // pose.
    a.Update(0.3f);
    EXPECT_EQ(a.CurrentState(), "Closed");
    EXPECT_NEAR(b.values["localEulerAngles.z"], 0.0f, 1e-3f);
    // A trigger with no transition from the current state waits.
    a.SetTrigger("Nope");
    a.Update(0.1f);
    EXPECT_TRUE(a.IsTriggerSet("Nope"));
    a.ResetTrigger("Nope");
    EXPECT_FALSE(a.IsTriggerSet("Nope"));
}

// Every event time crossed by an update must fire, even when the update spans a whole pass. The
// three updates add up to 1.75 s, and the state time is reported within the current pass as 0.75.
TEST(AnimationStateMachine, LoopingEventsFireOncePerPassEvenAcrossLongFrames) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip walk;
    walk.name = "Walk";
    walk.loop = true;
    walk.length = 1.0f;
    walk.events.push_back({0.0f, "Step", "L"});
    walk.events.push_back({0.5f, "Step", "R"});
    c->AddClipState(walk);
    RecordingBinding b;
    AnimationStateMachine a(c);
    a.SetBinding(&b);
    a.Update(0.25f);  // 0 -> 0.25: the start event, once
    a.Update(0.5f);   // -> 0.75: R
    a.Update(1.0f);   // -> 1.75: L (at 1.0) and R (at 1.5)
    EXPECT_EQ(b.events, (std::vector<std::string>{"Step:L", "Step:R", "Step:L", "Step:R"}));
    EXPECT_NEAR(a.StateTime(), 0.75f, 1e-5f);
}

TEST(AnimationStateMachine, PlayingRestartsAndUnknownStatesChangeNothing) {
    RecordingBinding b;
    AnimationStateMachine a(DoorController());
    a.SetBinding(&b);
    // The second argument is a fraction of the clip: half of Open's 0.5 s is 0.25 s, where the
    // angle is 45.
    ASSERT_TRUE(a.Play("Open", 0.5f));
    EXPECT_NEAR(b.values["localEulerAngles.z"], 45.0f, 1e-3f);  // the pose applies at once
    EXPECT_FALSE(a.Play("Ajar"));
    EXPECT_EQ(a.CurrentState(), "Open");
    EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-5f);
}

// The 0.5 s update covers both GoB at 0.1 and Late at 0.2. Since GoB's handler switches to B from
// inside that update, Late must be dropped.
TEST(AnimationStateMachine, AnEventThatSwitchesStateStopsTheOldClipsEvents) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip a1;
    a1.name = "A";
    a1.length = 1.0f;
    a1.events = {{0.1f, "GoB", ""}, {0.2f, "Late", ""}};
    c->AddClipState(a1);
    AnimationClip b1;
    b1.name = "B";
    b1.length = 1.0f;
    b1.events = {{0.0f, "EnterB", ""}};
    c->AddClipState(b1);
    RecordingBinding b;
    AnimationStateMachine anim(c);
    b.onEvent = [&](std::string_view fn) {
        if (fn == "GoB") anim.Play("B");
    };
    anim.SetBinding(&b);
    anim.Update(0.5f);
    EXPECT_EQ(anim.CurrentState(), "B");
    // Gives B's start event another update in which to arrive; it must appear exactly once,
    // whichever update sends it.
    anim.Update(0.1f);
    EXPECT_EQ(b.events, (std::vector<std::string>{"GoB", "EnterB"}));
}

TEST(SpriteAnimation, SheetStatesPlayTheirFramesAndNonLoopingClipsHoldTheLastFrame) {
    const SpriteSheet sheet = GenerateHeroSpriteSheet();
    // The prefix goes before each state name and must be the same in both calls. The sheet itself
    // is searched by the bare name.
    auto controller = MakeSpriteController(sheet, "Hero_");
    AddHeroSoundEvents(*controller, "Hero_");
    RecordingBinding b;
    AnimationStateMachine a(controller);
    a.SetBinding(&b);
    EXPECT_EQ(a.CurrentState(), "Hero_Idle");
    for (const std::string& state : HeroSpriteStates()) EXPECT_TRUE(a.HasState("Hero_" + state)) << state;

    const SpriteClipInfo* run = sheet.Find("Run");
    ASSERT_TRUE(a.Play("Hero_Run"));
    EXPECT_EQ(b.frame, run->firstFrame);
    // One and a half frames lands in the middle of the second frame, away from a boundary where
    // rounding could pick a neighbour.
    a.Update(1.5f / run->framesPerSecond);
    EXPECT_EQ(b.frame, run->firstFrame + 1);
    a.Update(run->frameCount / run->framesPerSecond);  // a whole cycle later: the same frame again
    EXPECT_EQ(b.frame, run->firstFrame + 1);
    // More than one full cycle has played, so both footsteps have sounded; one may already have
    // repeated, hence at least 2.
    EXPECT_GE(std::count(b.events.begin(), b.events.end(), "runSound"), 2);

    const SpriteClipInfo* death = sheet.Find("Death");
    b.events.clear();
    ASSERT_TRUE(a.Play("Hero_Death"));
    // Ten seconds is meant to run far past the clip's end: the frame stays at the last index,
    // first plus count minus one, and the sound fires once.
    a.Update(10.0f);
    EXPECT_EQ(b.frame, death->firstFrame + death->frameCount - 1);
    EXPECT_TRUE(a.IsStateFinished());
    EXPECT_EQ(b.events, std::vector<std::string>{"deathSound"});
}

TEST(ControllerLibrary, HeroPlaysTheArtLibrarysSheetAndUnknownNamesAreMissing) {
    Engine engine;
    ControllerLibrary& library = engine.Controllers();
    // Library states carry no prefix, so the names here are plain Idle and Run.
    const std::shared_ptr<const AnimatorController> hero = library.Controller("Hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(library.Controller("Hero"), hero);  // built once
    EXPECT_EQ(hero->defaultState, "Idle");
    for (const std::string& state : HeroSpriteStates()) EXPECT_GE(hero->FindState(state), 0) << state;
    // A state refers to its clip by index, so the lookup goes from name to state to clip.
    const AnimationClip& run = hero->clips[hero->states[hero->FindState("Run")].clip];
    EXPECT_EQ(run.events.size(), 2u);  // the footsteps
    EXPECT_FALSE(library.Controller("NoSuchController"));
}

}  // namespace
}  // namespace velmar
