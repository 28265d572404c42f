// Named axes and buttons over keyboard and controller events, frame by frame, as a player would press them.
#include "platform/input/device_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/log.hpp"

namespace velmar {
namespace {

// The repeat flag marks the presses a keyboard sends by itself while a key is held down.
DeviceEvent Key(const char* name, bool down, bool repeat = false) {
    DeviceEvent e;
    e.type = down ? DeviceEventType::KeyDown : DeviceEventType::KeyUp;
    e.name = name;
    e.repeat = repeat;
    return e;
}
// The controller number tells apart several pads that press the same button.
DeviceEvent Pad(const char* name, bool down, int controller = 0) {
    DeviceEvent e;
    e.type = down ? DeviceEventType::ControllerButtonDown : DeviceEventType::ControllerButtonUp;
    e.name = name;
    e.controller = controller;
    return e;
}
DeviceEvent Stick(const char* axis, float value, int controller = 0) {
    DeviceEvent e;
    e.type = DeviceEventType::ControllerAxis;
    e.name = axis;
    e.value = value;
    e.controller = controller;
    return e;
}
// For events that concern a whole device or the window and so carry no name.
DeviceEvent Simple(DeviceEventType type, int controller = 0) {
    DeviceEvent e;
    e.type = type;
    e.controller = controller;
    return e;
}

using Frames = std::vector<std::vector<DeviceEvent>>;

// BeginFrame has to come before a frame's events, because it ends the press and release edges of
// the frame before. No further BeginFrame follows the last frame, so its edges can still be read
// after the call. An empty frame counts too: it lets an edge expire while held keys stay held.
void Play(DeviceInput& input, const Frames& frames) {
    for (const auto& frame : frames) {
        input.BeginFrame();
        for (const DeviceEvent& e : frame) input.OnDeviceEvent(e);
    }
}

TEST(DeviceInput, ButtonsFollowTheirBindingsFrameByFrame) {
    struct Case {
        const char* name;
        const char* button;
        Frames frames;
        StepButtonState last;  // held, went down, went up during the last frame
    };
    // Edges belong to the button as a whole and not to a single key. With "Space" and "Z" both
    // down, letting one go changes nothing, and pressing the second is no new press. A tap within
    // one frame ends up not held but reports both edges, so it is not lost. Losing focus or the
    // controller counts as a release.
    const Case cases[] = {
        {"key press", "Jump", {{Key("Space", true)}}, {true, true, false}},
        {"held from an earlier frame", "Jump", {{Key("Space", true)}, {}}, {true, false, false}},
        {"press and release in one frame",
         "Jump",
         {{Key("Space", true), Key("Space", false)}},
         {false, true, true}},
        {"second key while held", "Jump", {{Key("Space", true)}, {Key("Z", true)}}, {true, false, false}},
        {"one of two keys let go",
         "Jump",
         {{Key("Space", true), Key("Z", true)}, {Key("Space", false)}},
         {true, false, false}},
        {"key repeat is no press",
         "Jump",
         {{Key("Space", true)}, {Key("Space", true, true)}},
         {true, false, false}},
        {"controller button", "Jump", {{Pad("South", true)}}, {true, true, false}},
        {"trigger past its threshold",
         "Fire",
         {{Stick("RightTrigger", 0.3f)}, {Stick("RightTrigger", 0.6f)}},
         {true, true, false}},
        {"trigger back under it",
         "Fire",
         {{Stick("RightTrigger", 0.6f)}, {Stick("RightTrigger", 0.2f)}},
         {false, false, true}},
        {"focus lost releases held keys",
         "Sprint",
         {{Key("LeftShift", true)}, {Simple(DeviceEventType::FocusLost)}},
         {false, false, true}},
        {"controller unplugged while held",
         "Jump",
         {{Pad("South", true, 3)}, {Simple(DeviceEventType::ControllerRemoved, 3)}},
         {false, false, true}},
        {"other controller still holds",
         "Jump",
         {{Pad("South", true, 1), Pad("South", true, 2)}, {Pad("South", false, 1)}},
         {true, false, false}},
        {"unbound key does nothing", "Jump", {{Key("Q", true)}}, {false, false, false}},
    };
    for (const Case& c : cases) {
        // A new input per case starts with nothing held and uses the default bindings.
        DeviceInput input;
        Play(input, c.frames);
        // The order must match the struct: held, went down, went up.
        const StepButtonState got{input.GetButton(c.button), input.GetButtonDown(c.button),
                                  input.GetButtonUp(c.button)};
        EXPECT_EQ(got, c.last) << c.name << ": held " << got.held << " down " << got.pressed << " up "
                               << got.released;
    }
}

TEST(DeviceInput, AxesCombineKeysSticksAndPads) {
    // NaN fails ordinary comparisons and can slip through a clamp, so it has a case of its own and
    // must read as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        const char* axis;
        std::vector<DeviceEvent> events;
        float expected;
    };
    // The expected values fit a dead zone of 0.2 with the rest stretched to full range: 0.6
    // becomes (0.6 - 0.2) / (1 - 0.2) = 0.5. Opposite keys of a pair cancel, but separate sources
    // are not added up; the strongest wins. A stick at -0.6 reads -0.5, and with the right key at
    // +1 the result is 1 and not 0.5.
    const Case cases[] = {
        {"nothing", "Horizontal", {}, 0.0f},
        {"arrow", "Horizontal", {Key("Left", true)}, -1.0f},
        {"letter", "Horizontal", {Key("D", true)}, 1.0f},
        {"both arrows cancel", "Horizontal", {Key("Left", true), Key("Right", true)}, 0.0f},
        {"arrow released", "Horizontal", {Key("Left", true), Key("Left", false)}, 0.0f},
        {"stick inside the dead zone", "Horizontal", {Stick("LeftX", 0.15f)}, 0.0f},
        {"stick rescaled past the dead zone", "Horizontal", {Stick("LeftX", 0.6f)}, 0.5f},
        {"stick full", "Horizontal", {Stick("LeftX", -1.0f)}, -1.0f},
        {"stick out of range is clamped", "Horizontal", {Stick("LeftX", 3.0f)}, 1.0f},
        {"stick not a number", "Horizontal", {Stick("LeftX", nan)}, 0.0f},
        {"stick up is positive", "Vertical", {Stick("LeftY", 1.0f)}, 1.0f},
        {"d-pad", "Vertical", {Pad("DPadDown", true)}, -1.0f},
        {"key beats a weaker stick", "Horizontal", {Stick("LeftX", -0.6f), Key("Right", true)}, 1.0f},
        {"strongest of two controllers",
         "Horizontal",
         {Stick("LeftX", 0.6f, 1), Stick("LeftX", -1.0f, 2)},
         -1.0f},
        {"right stick aims", "AimVertical", {Stick("RightY", -1.0f)}, -1.0f},
    };
    for (const Case& c : cases) {
        DeviceInput input;
        // The events of a case arrive within a single frame, so an axis must reflect the state
        // after the last of them.
        Play(input, {c.events});
        EXPECT_FLOAT_EQ(input.GetAxis(c.axis), c.expected) << c.name;
    }
}

TEST(DeviceInput, KeysByNameWithFrameEdges) {
    DeviceInput input;
    // Keys are asked for by their own name here, without going through a button binding.
    Play(input, {{Key("R", true)}});
    EXPECT_TRUE(input.GetKey("R"));
    EXPECT_TRUE(input.GetKeyDown("R"));
    EXPECT_FALSE(input.GetKeyDown("L"));
    // One frame without events: the press edge is over, but the key is still down because state
    // carries on between calls to Play.
    Play(input, {{}});
    EXPECT_TRUE(input.GetKey("R"));
    EXPECT_FALSE(input.GetKeyDown("R"));
    Play(input, {{Key("R", false), Key("Keypad1", true)}});
    EXPECT_TRUE(input.GetKeyUp("R"));
    EXPECT_FALSE(input.GetKey("R"));
    EXPECT_TRUE(input.GetKeyDown("Keypad1"));
}

TEST(DeviceInput, UnknownNamesReadNeutralAndAreLoggedOnce) {
    Log::Clear();
    DeviceInput input;
    // Held throughout, so that the final check can show that failed lookups leave valid names
    // working.
    Play(input, {{Key("Space", true)}});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(input.GetAxis("Horizontl"), 0.0f);
        EXPECT_FALSE(input.GetButton("Jmup"));
        EXPECT_FALSE(input.GetButtonDown("Jmup"));
        EXPECT_FALSE(input.GetKey("Spcae"));
    }
    // Three rounds ask for the same wrong names, and "Jmup" is even asked for in two ways per
    // round, yet each name is reported once.
    EXPECT_EQ(Log::Count("Unknown input axis \"Horizontl\": it reads as 0"), 1);
    EXPECT_EQ(Log::Count("Unknown input button \"Jmup\": it reads as not pressed"), 1);
    EXPECT_EQ(Log::Count("Unknown key \"Spcae\""), 1);
    EXPECT_TRUE(input.GetButton("Jump"));
}

TEST(DeviceInput, EveryNameTheGameAsksForHasADefault) {
    const BindingTable defaults = BindingTable::Defaults();
    for (const char* axis : {"Horizontal", "Vertical", "AimHorizontal", "AimVertical"}) {
        EXPECT_TRUE(defaults.axes.count(axis)) << axis;
    }
    for (const char* button : {"Jump", "Crouch", "Sprint", "Dash", "Fire", "ClimbRelease", "TeleportEnter",
                               "Submit", "Cancel", "Pause"}) {
        const auto it = defaults.buttons.find(button);
        // Looked up with find because the table is const and operator[] would insert a missing
        // name. The assertion must stop the test before the iterator is dereferenced.
        ASSERT_NE(it, defaults.buttons.end()) << button;
        EXPECT_FALSE(it->second.keys.empty()) << button << " has no key";
        // Either a controller button or a controller axis will do, since "Fire" for example can
        // sit on a trigger.
        EXPECT_FALSE(it->second.controllerButtons.empty() && it->second.controllerAxes.empty())
            << button << " has nothing on a controller";
    }
}

}  // namespace
}  // namespace velmar
