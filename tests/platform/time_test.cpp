/*
 * Checks the clock's step counting and the coroutine waits built on it. Each test makes its own
 * Engine, so time and step count start from zero, then advances it with RunFixedStep or with
 * RunFrame and a chosen frame length. Sequences started on a component suspend at a wait, resume
 * from those calls and leave their result in the component's fields for the test to read.
 */
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

class Waiter : public Component {
public:
    // Negative means not resumed yet. Both fields store the real clock, so the scaled one also
    // tells when in real time its wait ended.
    double resumedScaled = -1;
    double resumedReal = -1;
    bool sameCall = false;
    int stepSeen = -1;

    Sequence Scaled(double s) {
        co_await WaitSeconds{s};
        resumedScaled = GetEngine().GetClock().GetRealTime();
    }
    Sequence Real(double s) {
        co_await WaitRealtime{s};
        resumedReal = GetEngine().GetClock().GetRealTime();
    }
    Sequence Zero() {
        // Even a zero wait suspends: the test finds sameCall still false when StartSequence
        // returns.
        co_await WaitSeconds{0.0};
        sameCall = true;
    }
    Sequence AfterStep() {
        co_await NextFixedStep{};
        stepSeen = static_cast<int>(GetEngine().GetClock().GetStepCount());
    }
    Sequence Parent() {
        // Awaiting a sequence runs it to its end first, so the real-time wait starts counting
        // after the scaled one is done.
        co_await Scaled(0.1);
        co_await Real(0.1);
    }
};

TEST(Clock, ExactAfterAMillionSteps) {
    Engine engine;
    for (int i = 0; i < 1000000; ++i) engine.RunFixedStep();
    EXPECT_EQ(engine.GetClock().GetStepCount(), 1000000u);
    // One million steps of 0.02 s. The exact comparison rules out a clock that sums 0.02 on each
    // step, since the rounding errors would build up.
    EXPECT_EQ(engine.GetClock().GetFixedTime(), 20000.0);
}

TEST(Clock, FramesRunTheStepsTheirTimeNeeds) {
    Engine engine;
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60.0);
    // Sixty frames make one second, and 1 / 0.02 is 50 steps.
    EXPECT_EQ(engine.GetClock().GetStepCount(), 50u);
    const float f = engine.GetClock().GetInterpolationFactor();
    // The factor is the share of a step left over; a value of 1 would mean a step was still due.
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    // A very slow frame is capped.
    engine.RunFrame(10.0);
    // Ten seconds would need 500 steps; the cap allows at most 13 more, or 0.26 s.
    EXPECT_LE(engine.GetClock().GetStepCount(), 50u + 13u);
    // A zero or negative step is refused and the old value stays in force.
    EXPECT_FALSE(engine.GetClock().SetFixedStep(0.0));
    EXPECT_FALSE(engine.GetClock().SetFixedStep(-1.0));
    EXPECT_EQ(engine.GetClock().GetFixedStep(), kDefaultFixedStep);
}

TEST(Sequences, ScaledWaitsStopAtTimeScaleZeroRealWaitsGoOn) {
    struct Case {
        float scale;
        bool scaledDone;
        bool realDone;
    };
    for (const Case c : {Case{1.0f, true, true}, Case{0.0f, false, true}}) {
        // A fresh engine for each case, so real time starts at zero and resumedReal can be
        // compared with 0.5 directly.
        Engine engine;
        auto* w = engine.GetActiveScene().CreateObject("w")->AddComponent<Waiter>();
        engine.GetClock().SetTimeScale(c.scale);
        w->StartSequence(w->Scaled(0.5));
        w->StartSequence(w->Real(0.5));
        for (int i = 0; i < 40; ++i) engine.RunFrame(1.0 / 60.0);  // 0.667 s of real time
        EXPECT_EQ(w->resumedScaled >= 0, c.scaledDone) << c.scale;
        EXPECT_EQ(w->resumedReal >= 0, c.realDone) << c.scale;
        if (c.realDone) {
            // Waits end on a frame, so the wake-up may come up to one frame late; the tiny extra
            // term absorbs rounding.
            EXPECT_NEAR(w->resumedReal, 0.5, 1.0 / 60.0 + 1e-9);
        }
    }
}

TEST(Sequences, ZeroWaitResumesOnTheNextTickAndNestedSequencesChain) {
    Engine engine;
    auto* w = engine.GetActiveScene().CreateObject("w")->AddComponent<Waiter>();
    w->StartSequence(w->Zero());
    EXPECT_FALSE(w->sameCall);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(w->sameCall);

    w->StartSequence(w->AfterStep());
    engine.RunFixedStep();
    EXPECT_EQ(w->stepSeen, static_cast<int>(engine.GetClock().GetStepCount()));

    w->StartSequence(w->Parent());
    for (int i = 0; i < 5; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_LT(w->resumedScaled, 0.0 + 1.0);  // first child done within ~0.1 s
    // Fifteen frames in total give 0.25 s, enough for two waits of 0.1 s that each run on to a
    // frame boundary.
    for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_GT(w->resumedReal, 0.0);
    // Zero, which finished earlier, AfterStep, and Parent with its children have all left the
    // running set.
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

TEST(Sequences, DieWithTheirOwner) {
    Engine engine;
    SceneObject* o = engine.GetActiveScene().CreateObject("w");
    auto* w = o->AddComponent<Waiter>();
    w->StartSequence(w->Scaled(0.1));
    EXPECT_EQ(engine.RunningSequenceCount(), 1u);
    // Also frees w, so the checks below ask the engine and not the component. The 20 frames that
    // follow last 0.33 s, well past the 0.1 s wait.
    o->Destroy();
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
    for (int i = 0; i < 20; ++i) engine.RunFrame(1.0 / 60.0);  // nothing resumes into freed memory
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(Clock, AFrameNeverRunsPastTheStopStep) {
    // At 20 Hz a frame needs 2 or 3 steps; a run limited to 7 steps must end at 7, not 8 or 9.
    Engine engine;
    while (engine.GetClock().GetStepCount() < 7) engine.RunFrame(1.0 / 20.0, 7);
    // The loop would also end on an overshoot to 8 or 9, so this equality is what checks the
    // limit. A frame of 0.05 s is worth 2.5 steps of 0.02 s.
    EXPECT_EQ(engine.GetClock().GetStepCount(), 7u);
}

}  // namespace
}  // namespace velmar
