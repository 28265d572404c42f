#pragma once
// The table that maps named axes and buttons to keys and controller inputs, with the game's defaults and a
// user file ($XDG_CONFIG_HOME/velmar/bindings.json) that replaces the bindings of the names it lists.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Two keys (or two controller buttons) that push an axis to -1 and +1.
struct AxisButtonPair {
    std::string negative;
    std::string positive;
};

struct ControllerAxisSource {
    std::string axis;  // "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"
    bool invert = false;
    float deadZone = 0.2f;  // |value| at or below reads 0; above it the rest of the range is rescaled to 1
};

// A controller axis used as a button: pressed at or beyond the threshold (a negative threshold means the
// negative side).
struct ControllerAxisButtonSource {
    std::string axis;
    float threshold = 0.5f;
};

struct AxisBinding {
    std::vector<AxisButtonPair> keys;
    std::vector<ControllerAxisSource> controllerAxes;
    std::vector<AxisButtonPair> controllerButtons;
};

struct ButtonBinding {
    std::vector<std::string> keys;
    std::vector<std::string> controllerButtons;
    std::vector<ControllerAxisButtonSource> controllerAxes;
    // "mode": "toggle" in the file: a press holds the button until the next press ("hold", the default,
    // holds it while pressed).
    bool toggle = false;
};

class BindingTable {
public:
    // Keyboard and controller defaults for every name the game and its level data use.
    static BindingTable Defaults();

    // Applies a user file over this table: each axis or button it names replaces that name's binding, other
    // names keep theirs. A missing file is fine (true, nothing logged). A bad file changes nothing, logs
    // one error "<file>:<line>: <what>; using the default bindings" and returns false.
    bool ApplyFile(const std::filesystem::path& file);
    bool ApplyText(std::string_view text, const std::string& fileName);

    // The whole table in the file's format, every axis and button named, so reading it back over any table
    // gives this one.
    std::string ToText() const;
    // Writes ToText() to `file` (creating its folder) through a temporary file and a rename, so a crash never
    // leaves half a file. False, with `error` saying why, when it cannot.
    bool WriteFile(const std::filesystem::path& file, std::string& error) const;

    std::map<std::string, AxisBinding, std::less<>> axes;
    std::map<std::string, ButtonBinding, std::less<>> buttons;
};

// $XDG_CONFIG_HOME/velmar/bindings.json (when set and absolute), else ~/.config/velmar/bindings.json.
std::filesystem::path UserBindingsFile();

// The device names bindings may use (those of platform/window/device_events.hpp).
bool IsKeyName(std::string_view name);
bool IsControllerButtonName(std::string_view name);
bool IsControllerAxisName(std::string_view name);

}  // namespace velmar
