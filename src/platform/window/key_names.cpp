/*
 * Turns SDL key codes, controller buttons and controller axes into the name strings used across
 * the input code. SdlWindow::Translate puts the results in DeviceEvent::name, and these spellings
 * are the same kind that game code asks for, such as "L" or "Keypad1". The functions keep no
 * state, and each has a fallback for values it doesn't list, so a caller gets text for any input.
 * Changing a spelling here breaks the code that compares against the old one.
 */
#include <SDL2/SDL.h>

#include "platform/window/window.hpp"

namespace velmar {

std::string KeyName(int key) {
    // SDL's letter codes are consecutive, so the distance from SDLK_a picks the capital: SDLK_c is
    // 2 past it and gives "C". Shift plays no part, as key codes name the key and not the typed
    // character.
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
    // Appended rather than "F" + to_string: GCC 12 at -O3 reports a false -Wrestrict on the latter.
    if (key >= SDLK_F1 && key <= SDLK_F12) return std::string("F").append(std::to_string(1 + key - SDLK_F1));
    switch (key) {
        // The keypad digits are listed one by one because SDL numbers KP_0 after KP_9, so the
        // subtraction used for the top-row digits would not work from KP_0.
        case SDLK_KP_0:
            return "Keypad0";
        case SDLK_KP_1:
            return "Keypad1";
        case SDLK_KP_2:
            return "Keypad2";
        case SDLK_KP_3:
            return "Keypad3";
        case SDLK_KP_4:
            return "Keypad4";
        case SDLK_KP_5:
            return "Keypad5";
        case SDLK_KP_6:
            return "Keypad6";
        case SDLK_KP_7:
            return "Keypad7";
        case SDLK_KP_8:
            return "Keypad8";
        case SDLK_KP_9:
            return "Keypad9";
        case SDLK_SPACE:
            return "Space";
        case SDLK_RETURN:
            return "Return";
        case SDLK_KP_ENTER:
            return "KeypadEnter";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_TAB:
            return "Tab";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        // SDL's own names for these keys contain spaces or symbols, such as "Left Shift" or "-",
        // hence the explicit one-word names.
        case SDLK_LSHIFT:
            return "LeftShift";
        case SDLK_RSHIFT:
            return "RightShift";
        case SDLK_LCTRL:
            return "LeftCtrl";
        case SDLK_RCTRL:
            return "RightCtrl";
        case SDLK_LALT:
            return "LeftAlt";
        case SDLK_RALT:
            return "RightAlt";
        case SDLK_MINUS:
            return "Minus";
        case SDLK_EQUALS:
            return "Equals";
        case SDLK_COMMA:
            return "Comma";
        case SDLK_PERIOD:
            return "Period";
        case SDLK_SLASH:
            return "Slash";
        default: {
            const char* n = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
            // SDL returns an empty string for a key without a name. The text is copied into the
            // returned std::string, so a later SDL_GetKeyName call that reuses its buffer can't
            // change it.
            return n && *n ? n : "Unknown";
        }
    }
}

std::string ControllerButtonName(int b) {
    switch (b) {
        // The four face buttons are named by their place on the pad, as compass points, not by the
        // printed letter.
        case SDL_CONTROLLER_BUTTON_A:
            return "South";
        case SDL_CONTROLLER_BUTTON_B:
            return "East";
        case SDL_CONTROLLER_BUTTON_X:
            return "West";
        case SDL_CONTROLLER_BUTTON_Y:
            return "North";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Back";
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return "Guide";
        case SDL_CONTROLLER_BUTTON_START:
            return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "LeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "RightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "LeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "RightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "DPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "DPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "DPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "DPadRight";
        default:
            // Unlisted buttons keep their number, so 15 becomes "Button15" and two unlisted
            // buttons never share a name.
            return "Button" + std::to_string(b);
    }
}

std::string ControllerAxisName(int a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return "LeftX";
        case SDL_CONTROLLER_AXIS_LEFTY:
            return "LeftY";
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return "RightX";
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return "RightY";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return "LeftTrigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return "RightTrigger";
        default:
            // Same scheme as for buttons: an unlisted axis 6 becomes "Axis6".
            return "Axis" + std::to_string(a);
    }
}

}  // namespace velmar
