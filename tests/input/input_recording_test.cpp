/*
 * Drives a hero's input with random or hand-written device states and notes the latched view at
 * fixed steps, to show that a recorded track brings back the same views. The first test records a
 * live run, sends its track through the text format and replays it in fresh engines at three frame
 * rates. The other two check the edges implied by held states alone, and overrides in an engine
 * without an input service. The shared helper builds the same inputs for the live run and the
 * replay, so the two step lists can be compared index by index.
 */
#include "input/input_recording.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "input/player_input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "support/fake_input_device.hpp"

namespace velmar {
namespace {

using FakeDevice = test::FakeInputDevice;

// What the movement code saw at every step.
struct Seen {
    bool pressed, justPressed, justReleased, crouch;
    Vec2 move;
    bool operator==(const Seen&) const = default;
};

// Runs in the characters' phase, so it notes the input as movement code in that phase finds it.
// The input pointer has to be set before the first step, because it is used there without a check.
class StepReader : public Component {
public:
    PlayerInput* input = nullptr;
    std::vector<Seen> seen;
    StepPhase GetStepPhase() const override { return StepPhase::Characters; }
    void OnFixedStep() override {
        const ButtonInput* j = input->GetButton("Jump");
        seen.push_back({j->m_IsPressed, j->m_WasJustPressed, j->m_WasJustReleased,
                        input->GetButton("Crouch")->m_IsPressed,
                        input->GetDirectionInput("Move")->m_ClampedInput});
    }
};

// Crouch goes into the table before the repair adds Move and Jump behind it. The button names of
// the recorded track, checked further down, come in that same order.
PlayerInput* AddHeroInput(Engine& e, StepReader*& reader) {
    SceneObject* hero = e.GetActiveScene().CreateObject("hero");
    auto* input = hero->AddComponent<PlayerInput>();
    InputElement& crouch = input->m_Inputs.emplace_back();  // an axis used as a button
    crouch.m_Name = "Crouch";
    crouch.m_DeviceInputType = DeviceInputType::Axis;
    crouch.m_DeviceAxisRecognition = DeviceAxisRecognition::NegativeOnly;
    crouch.m_ButtonName = "Vertical";
    input->EnsureJumpAndMoveInputsAreSet();
    reader = hero->AddComponent<StepReader>();
    reader->input = input;
    return input;
}

// A live run with frames and steps interleaved at random (taps inside a frame, press-release-press between
// two steps included) replays from its track to the same latched input at every step, at another frame rate.
TEST(InputRecordingTest, ARecordedRunReplaysTheSameStepViewsAtAnyFrameRate) {
    Log::SetEchoToStderr(false);
    std::vector<Seen> live;
    InputTrack track;
    {
        Engine e;
        auto fake = std::make_unique<FakeDevice>();
        FakeDevice& device = *fake;
        e.AddService(std::make_unique<InputService>(std::move(fake)));
        auto& recording = e.AddService(std::make_unique<InputRecording>("course_test", 7, 0.02));
        StepReader* reader = nullptr;
        AddHeroInput(e, reader);
        std::mt19937 rng(99);
        // With steps of 0.02 s, a frame of 0 to 0.05 s holds anything from no step to three. The
        // 1500 frames average 0.025 s, about 37 s or some 1870 steps, well above the 500 asked for
        // below.
        std::uniform_real_distribution<double> delta(0.0, 0.05);
        for (int frame = 0; frame < 1500; ++frame) {
            // Down and up are events of a single frame and must be cleared, while an axis keeps
            // its value until a later draw changes it.
            device.down.clear();
            device.up.clear();
            switch (rng() % 8) {
                case 0:
                    device.down.insert("Jump");
                    break;
                case 1:
                    device.up.insert("Jump");
                    break;
                case 2:
                    device.down.insert("Jump");
                    device.up.insert("Jump");
                    break;
                case 3:
                    // Gives -1 to 1 in steps of 0.01: a draw of 150 becomes 0.5.
                    device.axes["Horizontal"] = static_cast<float>(rng() % 201) / 100.0f - 1.0f;
                    break;
                case 4:
                    device.axes["Vertical"] = static_cast<float>(rng() % 3) - 1.0f;
                    break;
                default:
                    break;
            }
            ++device.id;
            e.RunFrame(delta(rng));
        }
        // Both results are copied out here, because the reader and the recording go away with the
        // engine at the end of this block.
        live = reader->seen;
        ASSERT_NE(recording.GetTrack(), nullptr);
        track = *recording.GetTrack();
    }
    ASSERT_GT(live.size(), 500u);
    int heldAfterRelease = 0;  // the step pattern that edges alone cannot rebuild
    for (size_t i = 1; i < live.size(); ++i) {
        // Press, release, press between two steps gives such a pair: one step shows the release,
        // and the next shows the button held without a new press.
        heldAfterRelease += live[i - 1].justReleased && live[i].pressed && !live[i].justPressed ? 1 : 0;
    }
    EXPECT_GT(heldAfterRelease, 0);
    EXPECT_EQ(track.axisNames, (std::vector<std::string>{"Horizontal", "Vertical"}));
    // "Vertical" stands among the buttons too, since Crouch has it as its button name.
    EXPECT_EQ(track.buttonNames, (std::vector<std::string>{"Vertical", "Jump"}));
    // Through the text format, as --record and --input do.
    std::string error;
    auto parsed = ParseTrack(FormatTrack(track), "run.track", &error);
    ASSERT_TRUE(parsed) << error;

    for (double frameDelta : {1.0 / 60.0, 0.05, 0.007}) {
        SCOPED_TRACE(frameDelta);
        Engine e;
        e.AddService(std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(*parsed)));
        StepReader* reader = nullptr;
        AddHeroInput(e, reader);
        while (reader->seen.size() < live.size()) e.RunFrame(frameDelta);
        // The last frame can run more steps than were still needed, up to two extra at 0.05 s, so
        // the surplus is cut off.
        reader->seen.resize(live.size());
        for (size_t i = 0; i < live.size(); ++i) {
            ASSERT_EQ(reader->seen[i], live[i]) << "step " << i + 1;
        }
    }
}

// A hand-written track may give only held states; the edges are implied where the held state changes.
TEST(InputRecordingTest, HandWrittenHeldStatesImplyTheirEdges) {
    // The rows read as first step, number of steps, axis values and held buttons: "3 3 1 0 Jump"
    // holds Jump with Horizontal at 1 for steps 3 to 5. The seven steps run below cover the three
    // rows, 2 + 3 + 2.
    auto track = ParseTrack(
        "velmar-track 1\nscene course_walk\nseed 1\nfixed_step 0.02\naxes Horizontal Vertical\n"
        "buttons Jump\n1 2 0 0\n3 3 1 0 Jump\n6 2 1 0\n",
        "hand.track");
    ASSERT_TRUE(track);
    Engine e;
    e.AddService(std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(*track)));
    StepReader* reader = nullptr;
    AddHeroInput(e, reader);
    for (int i = 0; i < 7; ++i) e.RunFixedStep();
    std::string views;
    for (const Seen& s : reader->seen) {
        views += s.justPressed ? 'P' : s.justReleased ? 'R' : s.pressed ? 'H' : '.';
    }
    EXPECT_EQ(views, "..PHHR.");
    EXPECT_EQ(reader->seen[2].move, Vec2(1.0f, 0.0f));
}

TEST(InputRecordingTest, WithoutADeviceOverridesStillDriveTheInput) {
    Engine e;
    StepReader* reader = nullptr;
    PlayerInput* input = AddHeroInput(e, reader);
    input->GetDirectionInput("Move")->SetOverride(true, {-0.2f, 0.0f});
    input->GetButton("Jump")->SetOverride(true, true);
    e.RunFixedStep();
    ASSERT_EQ(reader->seen.size(), 1u);
    EXPECT_TRUE(reader->seen[0].justPressed);
    // The override of -0.2 arrives as -1 because overrides are normalised to full length.
    EXPECT_EQ(reader->seen[0].move, Vec2(-1.0f, 0.0f));
}

}  // namespace
}  // namespace velmar
