/*
 * Pushes raw SDL events onto SDL's own queue and reads them back through the window's PumpEvents,
 * which translates them and hands them in order to a sink. The sink only appends, so the tests
 * compare by index and must clear it between batches. The key, button and axis names are also
 * checked directly, without a window.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/offscreen_fixture.hpp"

namespace velmar {
namespace {

struct RecordingSink : DeviceEventSink {
    std::vector<DeviceEvent> events;
    void OnDeviceEvent(const DeviceEvent& e) override { events.push_back(e); }
};

using WindowEventsTest = OffscreenTest;

// SDL copies the event into its queue, so the parameter may go out of scope. Any result but 1
// means filtered or failed; the ASSERT then leaves only this helper and the calling test goes on.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

TEST_F(WindowEventsTest, SdlEventsArriveAsNamedDeviceEvents) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    Push(e);
    // SDL_Event is a union: without clearing, bytes of the last event would show up as fields of
    // the next.
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_a;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    Push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Push(e);
    e = {};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32768;  // stick pushed up
    Push(e);
    e = {};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 3;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Push(e);

    RecordingSink sink;
    EXPECT_TRUE(window->PumpEvents(sink));
    std::vector<DeviceEvent> ev;
    // Focus changes can come from the desktop itself and would shift the indexes used below.
    for (const DeviceEvent& d : sink.events)
        if (d.type != DeviceEventType::FocusGained && d.type != DeviceEventType::FocusLost) ev.push_back(d);
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].type, DeviceEventType::KeyDown);
    EXPECT_EQ(ev[0].name, "Space");
    EXPECT_EQ(ev[1].type, DeviceEventType::KeyUp);
    EXPECT_EQ(ev[1].name, "A");
    EXPECT_EQ(ev[2].type, DeviceEventType::PointerDown);
    EXPECT_EQ(ev[2].pointer, PointerKind::Mouse);
    EXPECT_EQ(ev[2].name, "Left");
    EXPECT_FLOAT_EQ(ev[2].x, 100.0f);
    EXPECT_EQ(ev[3].pointer, PointerKind::Touch);
    // Finger 77 comes out as pointer 1, and its shares 0.5 and 0.25 of a 1280 x 720 picture become
    // the pixels 640 and 180.
    EXPECT_EQ(ev[3].pointerId, 1);
    EXPECT_FLOAT_EQ(ev[3].x, 640.0f);
    EXPECT_FLOAT_EQ(ev[3].y, 180.0f);
    EXPECT_EQ(ev[4].type, DeviceEventType::ControllerAxis);
    EXPECT_EQ(ev[4].name, "LeftY");
    // SDL counts up as negative; the translation turns the sign and scales -32768 to 1.0.
    EXPECT_FLOAT_EQ(ev[4].value, 1.0f);
    EXPECT_EQ(ev[4].controller, 3);
    EXPECT_EQ(ev[5].name, "South");

    // Minimising and restoring the window: what pauses and resumes the application.
    for (Uint8 what : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    sink.events.clear();
    EXPECT_TRUE(window->PumpEvents(sink));
    std::vector<DeviceEventType> windowEvents;
    for (const DeviceEvent& d : sink.events)
        if (d.type == DeviceEventType::Minimized || d.type == DeviceEventType::Restored)
            windowEvents.push_back(d.type);
    EXPECT_EQ(windowEvents,
              (std::vector<DeviceEventType>{DeviceEventType::Minimized, DeviceEventType::Restored}));

    e = {};
    e.type = SDL_QUIT;
    Push(e);
    // Quitting is told twice: by the false result and by a Quit event as the last one delivered.
    EXPECT_FALSE(window->PumpEvents(sink));
    EXPECT_EQ(sink.events.back().type, DeviceEventType::Quit);
}

TEST(KeyNames, SdlKeysMapToStableNames) {
    struct Case {
        int key;
        const char* name;
    };
    for (const Case& c :
         {Case{SDLK_LEFT, "Left"}, Case{SDLK_RIGHT, "Right"}, Case{SDLK_UP, "Up"}, Case{SDLK_z, "Z"},
          Case{SDLK_1, "1"}, Case{SDLK_KP_3, "Keypad3"}, Case{SDLK_F11, "F11"}, Case{SDLK_ESCAPE, "Escape"},
          Case{SDLK_LSHIFT, "LeftShift"}}) {
        EXPECT_EQ(KeyName(c.key), c.name);
    }
    EXPECT_EQ(ControllerButtonName(SDL_CONTROLLER_BUTTON_Y), "North");
    EXPECT_EQ(ControllerAxisName(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), "RightTrigger");
}

}  // namespace
}  // namespace velmar
