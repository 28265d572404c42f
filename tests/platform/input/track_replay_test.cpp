// A run recorded from the keyboard and a controller through the game's input latch, with frames and steps
// interleaved at random, replays through the scripted device to the same latched values at every step,
// whatever the frame timing of the replay.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "input/input_element.hpp"
#include "platform/input/device_input.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/input/track_recorder.hpp"
#include "platform/prefs/prefs_test_support.hpp"

namespace velmar {
namespace {

StepButtonState StepView(const ButtonInput& b) {
    return {b.m_IsPressed, b.m_WasJustPressed, b.m_WasJustReleased};
}

DeviceEvent Event(DeviceEventType type, const char* name, float value = 0.0f) {
    DeviceEvent e;
    e.type = type;
    e.name = name;
    e.value = value;
    e.controller = 0;
    return e;
}

struct Latched {
    StepButtonState jump;
    Vec2 move;
};

// Samples once per device state, latches once per step: how the game's player input reads a device.
struct Reader {
    ButtonInput jump{DeviceInputType::Button, DeviceAxisRecognition::PositiveOrNegative, "Jump"};
    DirectionInput move{"Horizontal", "Vertical", 0.6f};
    bool sampled = false;
    uint64_t lastState = 0;
    float horizontal = 0.0f;
    float vertical = 0.0f;

    void SampleIfNew(const InputDevice& device) {
        if (sampled && device.GetStateId() == lastState) return;
        sampled = true;
        lastState = device.GetStateId();
        jump.SampleFrame(device.GetButtonDown("Jump"), device.GetButtonUp("Jump"), 0.0f);
        horizontal = device.GetAxis("Horizontal");
        vertical = device.GetAxis("Vertical");
        move.SampleFrame(horizontal, vertical);
    }
    Latched Latch() {
        jump.LatchStep();
        return {StepView(jump), move.m_ClampedInput};
    }
};

TEST(TrackReplay, ARecordedRunReplaysToTheSameLatchedInputAtEveryStep) {
    std::mt19937 rng(2024);
    DeviceInput device;
    Reader live;
    TrackRecorder recorder("course_test", 99, 0.02, {"Horizontal", "Vertical"}, {"Jump"});
    std::vector<Latched> expected;
    bool spaceHeld = false;
    int64_t step = 0;
    int taps = 0;
    for (int frame = 0; frame < 2500; ++frame) {
        device.BeginFrame();
        const unsigned roll = rng() % 100;
        // A press while a release is still waiting for its step is the one pattern the per-step sampler
        // cannot rebuild from edges (see the next test); the live run avoids it.
        const bool releasePending = live.jump.m_IsActuallyJustReleased;
        if (roll < 12 && (spaceHeld || !releasePending)) {
            spaceHeld = !spaceHeld;
            device.OnDeviceEvent(
                Event(spaceHeld ? DeviceEventType::KeyDown : DeviceEventType::KeyUp, "Space"));
        } else if (roll < 16 && !spaceHeld && !releasePending) {
            device.OnDeviceEvent(Event(DeviceEventType::KeyDown, "Space"));  // a tap within one frame
            device.OnDeviceEvent(Event(DeviceEventType::KeyUp, "Space"));
            ++taps;
        } else if (roll < 30) {
            device.OnDeviceEvent(Event(DeviceEventType::ControllerAxis, "LeftX",
                                       static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 1000.0f));
        } else if (roll < 36) {
            device.OnDeviceEvent(Event(rng() % 2 ? DeviceEventType::KeyDown : DeviceEventType::KeyUp, "Up"));
        }
        live.SampleIfNew(device);
        const int stepsThisFrame = static_cast<int>(rng() % 4);  // 0 to 3 steps per frame
        for (int s = 0; s < stepsThisFrame; ++s) {
            ++step;
            expected.push_back(live.Latch());
            recorder.RecordStep(step, std::vector<float>{live.horizontal, live.vertical},
                                std::vector<StepButtonState>{StepView(live.jump)});
        }
    }
    ASSERT_GT(taps, 10);
    test::ScratchDir dir;
    ASSERT_TRUE(recorder.Save(dir.Path() / "run.track"));
    std::optional<InputTrack> track = ReadTrack(dir.Path() / "run.track");
    ASSERT_TRUE(track.has_value());

    // Replay with other frame timings: none, one and several frames between steps.
    for (int framesPerStep : {0, 1, 3}) {
        ScriptedInputDevice scripted(*track);
        Reader replay;
        for (int64_t s = 1; s <= step; ++s) {
            for (int f = 0; f < framesPerStep; ++f) replay.SampleIfNew(scripted);
            scripted.BeginFixedStep(s);
            replay.SampleIfNew(scripted);
            const Latched got = replay.Latch();
            const Latched& want = expected[static_cast<size_t>(s - 1)];
            ASSERT_EQ(got.jump, want.jump) << "step " << s << ", " << framesPerStep << " frames per step";
            ASSERT_TRUE(got.move == want.move)
                << "step " << s << ": (" << got.move.x << ", " << got.move.y << ") instead of ("
                << want.move.x << ", " << want.move.y << ")";
        }
        EXPECT_FALSE(scripted.Finished());
        scripted.BeginFixedStep(step + 1);
        EXPECT_TRUE(scripted.Finished());
        EXPECT_EQ(scripted.GetAxis("Horizontal"), 0.0f);
        EXPECT_FALSE(scripted.GetButton("Jump"));
    }
}

TEST(TrackReplay, AReTapWhileHeldIsExactThroughTheStepStateAndKeepsTheHeldState) {
    // Released and pressed again between two steps: the latch reports the press first, then the release,
    // then the held button without an edge.
    const std::vector<StepButtonState> recorded = {
        {true, true, false},  {true, false, false}, {true, true, false}, {false, false, true},
        {true, false, false}, {true, false, false}, {false, false, true}};
    TrackRecorder recorder("s", 1, 0.02, {"Horizontal", "Vertical"}, {"Jump"});
    for (size_t i = 0; i < recorded.size(); ++i) {
        recorder.RecordStep(static_cast<int64_t>(i) + 1, std::vector<float>{0.0f, 0.0f},
                            std::vector<StepButtonState>{recorded[i]});
    }
    ScriptedInputDevice scripted(recorder.Track());
    Reader replay;
    for (size_t i = 0; i < recorded.size(); ++i) {
        scripted.BeginFixedStep(static_cast<int64_t>(i) + 1);
        EXPECT_EQ(scripted.GetStepButton("Jump"), recorded[i]) << "step " << i + 1;
        replay.SampleIfNew(scripted);
        // Rebuilt from edges, the press of step 3 moves to step 5, but the button is held exactly when it
        // was.
        EXPECT_EQ(replay.Latch().jump.held, recorded[i].held) << "step " << i + 1;
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

InputTrack TrackWith(std::vector<std::string> buttons, int held) {
    InputTrack t;
    t.buttonNames = std::move(buttons);
    TrackRun run;
    run.start = 1;
    run.count = 10;
    run.values.buttons.assign(t.buttonNames.size(), StepButtonState{});
    run.values.buttons[static_cast<size_t>(held)].held = true;
    t.runs.push_back(run);
    return t;
}

// The latch looks a button up once per device and name: it must follow a renamed button, another device
// (even one at the same address) and a device that lacks the name.
TEST(TrackReplay, TheStepLatchFollowsItsDeviceAndButtonName) {
    ButtonInput b{DeviceInputType::Button, DeviceAxisRecognition::PositiveOrNegative, "Jump"};
    auto first = std::make_unique<ScriptedInputDevice>(TrackWith({"Dash", "Jump"}, 1));
    first->BeginFixedStep(1);
    b.LatchStep(*first);
    EXPECT_TRUE(b.m_IsPressed);
    b.m_ButtonName = "Dash";
    b.LatchStep(*first);
    EXPECT_FALSE(b.m_IsPressed);
    b.m_ButtonName = "Jump";
    first.reset();
    // Jump is the first button here, and Dash (the slot the first device gave Jump) is the one held.
    auto second = std::make_unique<ScriptedInputDevice>(TrackWith({"Jump", "Dash"}, 1));
    second->BeginFixedStep(1);
    b.LatchStep(*second);
    EXPECT_FALSE(b.m_IsPressed);
    b.m_ButtonName = "Dash";
    b.LatchStep(*second);
    EXPECT_TRUE(b.m_IsPressed);
    b.m_ButtonName = "Crouch";  // not in the track: not pressed, every step
    b.LatchStep(*second);
    EXPECT_FALSE(b.m_IsPressed);
    second->BeginFixedStep(2);
    b.LatchStep(*second);
    EXPECT_FALSE(b.m_IsPressed);
}

}  // namespace
}  // namespace velmar
