/*
 * Turns JSON text into a table of input bindings and back, checking it on the way in. ApplyFile
 * reads the file and hands its text to ApplyText, which parses it, runs Parser over a copy of the
 * table and moves the copy into place once the whole text is accepted. Parser's steps return an
 * optional BadFile that travels up unchanged to ApplyText, which logs it. The parsed JSON carries
 * no positions, so Locator searches the raw text for a line number. ToText writes the same field
 * names that Parser accepts, so the two have to change together.
 */
#include "platform/input/bindings.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/file_io.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

using nlohmann::json;

constexpr std::string_view kControllerButtons[] = {
    "South",      "East",         "West",          "North",  "Back",     "Guide",    "Start",     "LeftStick",
    "RightStick", "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
};
constexpr std::string_view kControllerAxes[] = {"LeftX",  "LeftY",       "RightX",
                                                "RightY", "LeftTrigger", "RightTrigger"};
// Letters, digits, the keypad digits and the function keys are missing here because IsKeyName
// recognises them by pattern before it searches this list.
constexpr std::string_view kNamedKeys[] = {
    "Space", "Return",    "KeypadEnter", "Escape",   "Tab",       "Backspace", "Left",     "Right",  "Up",
    "Down",  "LeftShift", "RightShift",  "LeftCtrl", "RightCtrl", "LeftAlt",   "RightAlt", "Minus",  "Equals",
    "Comma", "Period",    "Slash",       "Home",     "End",       "PageUp",    "PageDown", "Insert", "Delete",
};

// Taking the array by reference keeps its length N, so a list can grow without a separate count.
// The comparison is exact: "space" does not match "Space".
template <size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Finds where a value sits in the file, for error lines: the path's object keys in order, then the
// offending string if there is one. Good enough for hand-written files, which is what this reads.
class Locator {
public:
    explicit Locator(std::string_view text) : m_Text(text) {}
    // Each search starts where the previous match ended, so {"Jump", "keys"} finds "Jump" first
    // and then the first "keys" after it. The quotes are part of the search, which keeps Jump from
    // matching inside "JumpHigh".
    int Line(std::initializer_list<std::string_view> path) const {
        size_t at = 0;
        size_t found = 0;
        for (std::string_view token : path) {
            std::string quoted(1, '"');
            quoted.append(token).push_back('"');
            const size_t p = m_Text.find(quoted, at);
            if (p == std::string_view::npos) break;
            found = p;
            at = p + quoted.size();
        }
        return LineAt(found);
    }
    int LineAt(size_t offset) const {
        offset = std::min(offset, m_Text.size());
        return 1 +
               static_cast<int>(std::count(m_Text.begin(), m_Text.begin() + static_cast<long>(offset), '\n'));
    }

private:
    std::string_view m_Text;
};

// Returned inside an optional throughout Parser, where a value means failure and nullopt means
// success. That is why callers write "if (auto bad = ...) return bad".
struct BadFile {
    int line;
    std::string what;
};

// Holds a view of the text through its Locator, so the text must outlive the parser. The output
// table may be left half changed when Parse fails; the caller has to pass a copy it can throw
// away.
class Parser {
public:
    explicit Parser(std::string_view text) : m_Where(text) {}

    std::optional<BadFile> Parse(const json& doc, BindingTable& out) {
        if (!doc.is_object())
            return BadFile{1, "the file must hold one object with \"axes\" and \"buttons\""};
        // The library's default object type is sorted by key, so entries are visited in name
        // order, not file order. With several faults in a file, the one reported is the first in
        // that order, which need not be the topmost.
        for (const auto& [section, body] : doc.items()) {
            if (section != "axes" && section != "buttons") {
                return Fail({section},
                            "unknown section \"" + section + "\" (expected \"axes\" or \"buttons\")");
            }
            if (!body.is_object()) return Fail({section}, "\"" + section + "\" must be an object of names");
            for (const auto& [name, entry] : body.items()) {
                if (!entry.is_object()) return Fail({section, name}, "\"" + name + "\" must be an object");
                // Just the chosen arm of the conditional runs, so operator[] adds the name to one
                // map and not to both. A name the table did not have yet is accepted and gets a
                // new entry.
                std::optional<BadFile> bad = section == "axes" ? ParseAxis(name, entry, out.axes[name])
                                                               : ParseButton(name, entry, out.buttons[name]);
                if (bad) return bad;
            }
        }
        return std::nullopt;
    }

private:
    BadFile Fail(std::initializer_list<std::string_view> path, std::string what) const {
        return {m_Where.Line(path), std::move(what)};
    }

    // Checks one device name. The valid function picks the set of names and kind is the word for
    // it in the error, so keys, controller buttons and controller axes share this code.
    std::optional<BadFile> Name(const json& v, std::string_view name, std::string_view field,
                                bool (*valid)(std::string_view), const char* kind, std::string& out) const {
        if (!v.is_string())
            return Fail({name, field},
                        std::string(field) + " of \"" + std::string(name) + "\" must list names");
        // Stored before it is checked, because the error needs the string both for its message and
        // as the last token of the search path, which leads to the offending line within a list.
        out = v.get<std::string>();
        if (!valid(out))
            return Fail({name, field, out},
                        "unknown " + std::string(kind) + " \"" + out + "\" in \"" + std::string(name) + "\"");
        return std::nullopt;
    }

    // Element 0 is the negative side and element 1 the positive one, the same order that ToText
    // writes. The size is checked first, so both indexes below exist.
    std::optional<BadFile> Pair(const json& v, std::string_view name, std::string_view field,
                                bool (*valid)(std::string_view), const char* kind,
                                AxisButtonPair& out) const {
        if (!v.is_array() || v.size() != 2) {
            return Fail({name, field}, std::string(field) + " of \"" + std::string(name) +
                                           "\" must hold [negative, positive] pairs");
        }
        if (auto bad = Name(v[0], name, field, valid, kind, out.negative)) return bad;
        return Name(v[1], name, field, valid, kind, out.positive);
    }

    // Both bounds are inclusive. A dead_zone of 2 on "Horizontal" is turned down with "dead_zone
    // of "Horizontal" is 2, outside [0.0, 0.95]"; whole numbers are fine and are converted to
    // double.
    std::optional<BadFile> Number(const json& v, std::string_view name, std::string_view field, double lo,
                                  double hi, float& out) const {
        if (!v.is_number())
            return Fail({name, field},
                        std::string(field) + " of \"" + std::string(name) + "\" must be a number");
        const double d = v.get<double>();
        if (!(d >= lo && d <= hi)) {
            return Fail({name, field}, std::string(field) + " of \"" + std::string(name) + "\" is " +
                                           v.dump() + ", outside [" + json(lo).dump() + ", " +
                                           json(hi).dump() + "]");
        }
        out = static_cast<float>(d);
        return std::nullopt;
    }

    // Looks up an optional list. A missing field is no error: out is null and the result is
    // nullopt, so callers test the pointer in their loop condition.
    std::optional<BadFile> List(const json& entry, std::string_view name, std::string_view field,
                                const json*& out) const {
        // Callers reuse one pointer for several fields. Without this reset, a missing field would
        // leave the previous field's list in place and it would be read again as the wrong kind of
        // input.
        out = nullptr;
        auto it = entry.find(field);
        if (it == entry.end()) return std::nullopt;
        if (!it->is_array())
            return Fail({name, field},
                        std::string(field) + " of \"" + std::string(name) + "\" must be a list");
        out = &*it;
        return std::nullopt;
    }

    // Turns a misspelled field into an error. Without it, "deadzone" instead of "dead_zone" would
    // be ignored and the default would apply with no hint to the player.
    std::optional<BadFile> Fields(const json& entry, std::string_view name,
                                  std::initializer_list<std::string_view> known) const {
        for (const auto& [field, value] : entry.items()) {
            if (std::find(known.begin(), known.end(), field) == known.end()) {
                return Fail({name, field},
                            "unknown field \"" + field + "\" in \"" + std::string(name) + "\"");
            }
        }
        return std::nullopt;
    }

    std::optional<BadFile> ParseAxis(const std::string& name, const json& entry, AxisBinding& out) const {
        // The entry may hold the earlier binding of this name. Clearing it makes the file's entry
        // a full replacement: an axis that lists just "keys" ends up with no controller sources,
        // rather than keeping the old ones.
        out = {};
        if (auto bad = Fields(entry, name, {"keys", "controller_axes", "controller_buttons"})) return bad;
        const json* list = nullptr;
        if (auto bad = List(entry, name, "keys", list)) return bad;
        for (size_t i = 0; list && i < list->size(); ++i) {
            if (auto bad = Pair((*list)[i], name, "keys", IsKeyName, "key", out.keys.emplace_back()))
                return bad;
        }
        if (auto bad = List(entry, name, "controller_buttons", list)) return bad;
        for (size_t i = 0; list && i < list->size(); ++i) {
            if (auto bad = Pair((*list)[i], name, "controller_buttons", IsControllerButtonName,
                                "controller button", out.controllerButtons.emplace_back())) {
                return bad;
            }
        }
        if (auto bad = List(entry, name, "controller_axes", list)) return bad;
        for (size_t i = 0; list && i < list->size(); ++i) {
            const json& src = (*list)[i];
            // The source is added with its default values first, so "invert" and "dead_zone" need
            // to be read only when present. The reference stays valid because nothing else is
            // appended until the next turn of the loop.
            ControllerAxisSource& axis = out.controllerAxes.emplace_back();
            if (!src.is_object() || !src.contains("axis")) {
                return Fail({name, "controller_axes"},
                            "controller_axes of \"" + name + "\" must hold {\"axis\": ...} objects");
            }
            if (auto bad = Fields(src, name, {"axis", "invert", "dead_zone"})) return bad;
            if (auto bad =
                    Name(src["axis"], name, "axis", IsControllerAxisName, "controller axis", axis.axis))
                return bad;
            if (src.contains("invert")) {
                if (!src["invert"].is_boolean())
                    return Fail({name, "invert"}, "invert of \"" + name + "\" must be true or false");
                axis.invert = src["invert"].get<bool>();
            }
            if (src.contains("dead_zone")) {
                // The upper bound keeps the dead zone below 1, since ApplyDeadZone divides by 1 -
                // deadZone.
                if (auto bad = Number(src["dead_zone"], name, "dead_zone", 0.0, 0.95, axis.deadZone))
                    return bad;
            }
        }
        return std::nullopt;
    }

    // Follows the same steps as ParseAxis, but keys and controller buttons are single names
    // instead of pairs, and an axis source carries a threshold instead of a dead zone.
    std::optional<BadFile> ParseButton(const std::string& name, const json& entry, ButtonBinding& out) const {
        out = {};
        if (auto bad = Fields(entry, name, {"keys", "controller_buttons", "controller_axes", "mode"}))
            return bad;
        // Without a "mode" field the button keeps toggle = false from the reset above, which is
        // "hold".
        if (auto it = entry.find("mode"); it != entry.end()) {
            if (!it->is_string() || (*it != "hold" && *it != "toggle"))
                return Fail({name, "mode"}, "mode of \"" + name + "\" must be \"hold\" or \"toggle\"");
            out.toggle = *it == "toggle";
        }
        const json* list = nullptr;
        if (auto bad = List(entry, name, "keys", list)) return bad;
        for (size_t i = 0; list && i < list->size(); ++i) {
            if (auto bad = Name((*list)[i], name, "keys", IsKeyName, "key", out.keys.emplace_back()))
                return bad;
        }
        if (auto bad = List(entry, name, "controller_buttons", list)) return bad;
        for (size_t i = 0; list && i < list->size(); ++i) {
            if (auto bad = Name((*list)[i], name, "controller_buttons", IsControllerButtonName,
                                "controller button", out.controllerButtons.emplace_back())) {
                return bad;
            }
        }
        if (auto bad = List(entry, name, "controller_axes", list)) return bad;
        for (size_t i = 0; list && i < list->size(); ++i) {
            const json& src = (*list)[i];
            ControllerAxisButtonSource& axis = out.controllerAxes.emplace_back();
            // The "axis" member has to be known to exist before src["axis"] is read below:
            // operator[] on a const JSON object must not be given a missing key.
            if (!src.is_object() || !src.contains("axis")) {
                return Fail({name, "controller_axes"},
                            "controller_axes of \"" + name + "\" must hold {\"axis\": ...} objects");
            }
            if (auto bad = Fields(src, name, {"axis", "threshold"})) return bad;
            if (auto bad =
                    Name(src["axis"], name, "axis", IsControllerAxisName, "controller axis", axis.axis))
                return bad;
            if (src.contains("threshold")) {
                if (auto bad = Number(src["threshold"], name, "threshold", -1.0, 1.0, axis.threshold))
                    return bad;
                // Checked after the conversion to float, so a tiny value such as 1e-60, which
                // becomes 0.0f, is caught too. DeviceInput::Evaluate treats a threshold that is
                // not positive as the negative side, so with 0 an axis at rest would count as
                // pressed.
                if (axis.threshold == 0.0f)
                    return Fail({name, "threshold"}, "threshold of \"" + name + "\" must not be 0");
            }
        }
        return std::nullopt;
    }

    Locator m_Where;
};

// The button pairs come last and may be left out, which the aim axes in Defaults use.
AxisBinding KeyAxis(std::vector<AxisButtonPair> keys, std::vector<ControllerAxisSource> axes,
                    std::vector<AxisButtonPair> buttons = {}) {
    return {std::move(keys), std::move(axes), std::move(buttons)};
}

}  // namespace

bool IsKeyName(std::string_view name) {
    if (name.size() == 1) return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
    // Matches Keypad0 to Keypad9. "KeypadEnter" is longer and is found through kNamedKeys instead.
    if (name.size() == 7 && name.substr(0, 6) == "Keypad") return name[6] >= '0' && name[6] <= '9';
    if ((name.size() == 2 || name.size() == 3) && name[0] == 'F') {
        const int n = std::atoi(std::string(name.substr(1)).c_str());
        return n >= 1 && n <= 12 && name[1] != '0';
    }
    return Contains(kNamedKeys, name);
}

bool IsControllerButtonName(std::string_view name) { return Contains(kControllerButtons, name); }
bool IsControllerAxisName(std::string_view name) { return Contains(kControllerAxes, name); }

BindingTable BindingTable::Defaults() {
    BindingTable t;
    // In each pair the first name pushes towards -1 and the second towards +1. A source given by
    // its axis name alone takes the defaults of ControllerAxisSource: not inverted, with a dead
    // zone of 0.2.
    t.axes["Horizontal"] = KeyAxis({{"Left", "Right"}, {"A", "D"}}, {{"LeftX"}}, {{"DPadLeft", "DPadRight"}});
    t.axes["Vertical"] = KeyAxis({{"Down", "Up"}, {"S", "W"}}, {{"LeftY"}}, {{"DPadDown", "DPadUp"}});
    // The dash aims with the right stick; on a keyboard it aims where the movement keys point.
    t.axes["AimHorizontal"] = KeyAxis({{"Left", "Right"}, {"A", "D"}}, {{"RightX"}});
    t.axes["AimVertical"] = KeyAxis({{"Down", "Up"}, {"S", "W"}}, {{"RightY"}});

    // The braces fill ButtonBinding in order: keys, controller buttons, controller axes. The first
    // two have the same type, so swapping them would still compile. One key may serve several
    // names, as Space does for Jump and Submit.
    t.buttons["Jump"] = {{"Space", "Z"}, {"South"}, {}};
    t.buttons["Crouch"] = {{"C", "LeftCtrl"}, {"East"}, {}};
    t.buttons["Sprint"] = {{"LeftShift", "RightShift"}, {"West"}, {{"LeftTrigger", 0.5f}}};
    t.buttons["Dash"] = {{"X"}, {"RightShoulder"}, {}};
    t.buttons["Fire"] = {{"F"}, {}, {{"RightTrigger", 0.5f}}};
    t.buttons["ClimbRelease"] = {{"E"}, {"LeftShoulder"}, {}};
    t.buttons["TeleportEnter"] = {{"Up", "W"}, {"North"}, {}};
    t.buttons["Submit"] = {{"Return", "KeypadEnter", "Space"}, {"South"}, {}};
    t.buttons["Cancel"] = {{"Escape", "Backspace"}, {"East"}, {}};
    t.buttons["Pause"] = {{"Escape", "P"}, {"Start"}, {}};
    t.buttons["Restart"] = {{"R"}, {"Back"}, {}};
    return t;
}

bool BindingTable::ApplyText(std::string_view text, const std::string& fileName) {
    // Always returns false, so a failing path can log and leave in one statement.
    auto report = [&](int line, const std::string& what) {
        Log::Error(fileName + ":" + std::to_string(line) + ": " + what + "; using the default bindings");
        return false;
    };
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's tag; keep its description of the fault.
        if (const size_t p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
        // The library counts bytes from 1 and LineAt takes an offset from 0. The test for 0 keeps
        // the subtraction from wrapping round to a huge offset.
        return report(Locator(text).LineAt(e.byte > 0 ? e.byte - 1 : 0), what);
    } catch (const json::exception& e) {
        // A number beyond a double's range (1e400); the library gives no position, the text does.
        std::string what = e.what();
        if (const size_t p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
        const size_t quote = what.find('\'');
        size_t at = 0;
        if (quote != std::string::npos) {
            const std::string number = what.substr(quote + 1, what.find('\'', quote + 1) - quote - 1);
            at = number.empty() ? 0 : text.find(number);
        }
        return report(Locator(text).LineAt(at == std::string_view::npos ? 0 : at), what);
    }
    // Parser writes into this copy, so a fault in the last entry leaves the live table as it was
    // even though earlier entries were already replaced.
    BindingTable changed = *this;
    if (std::optional<BadFile> bad = Parser(text).Parse(doc, changed)) return report(bad->line, bad->what);
    *this = std::move(changed);
    return true;
}

bool BindingTable::ApplyFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The overload with an error code does not throw. Since ec is not looked at, a failed check
    // counts as no file.
    if (!std::filesystem::exists(file, ec)) return true;
    std::string text, error;
    if (!ReadRegularFile(file, text, error)) {
        Log::Error(error + "; using the default bindings");
        return false;
    }
    return ApplyText(text, file.string());
}

std::string BindingTable::ToText() const {
    // Starts from an explicit array so that an empty list is written as []. A default json value
    // would be null, which List turns down on reading. The empty objects for the two sections
    // below serve the same purpose.
    auto pairs = [](const std::vector<AxisButtonPair>& list) {
        json out = json::array();
        for (const AxisButtonPair& p : list) out.push_back(json::array({p.negative, p.positive}));
        return out;
    };
    json doc = {{"axes", json::object()}, {"buttons", json::object()}};
    for (const auto& [name, a] : axes) {
        // Floats are widened to double, so 0.2f is written as 0.20000000298023224 and becomes the
        // same float when read back.
        json sources = json::array();
        for (const ControllerAxisSource& c : a.controllerAxes)
            sources.push_back({{"axis", c.axis}, {"invert", c.invert}, {"dead_zone", c.deadZone}});
        doc["axes"][name] = {{"keys", pairs(a.keys)},
                             {"controller_axes", sources},
                             {"controller_buttons", pairs(a.controllerButtons)}};
    }
    for (const auto& [name, b] : buttons) {
        json sources = json::array();
        for (const ControllerAxisButtonSource& c : b.controllerAxes)
            sources.push_back({{"axis", c.axis}, {"threshold", c.threshold}});
        doc["buttons"][name] = {{"keys", b.keys},
                                {"controller_buttons", b.controllerButtons},
                                {"controller_axes", sources},
                                {"mode", b.toggle ? "toggle" : "hold"}};
    }
    return doc.dump(2) + "\n";
}

bool BindingTable::WriteFile(const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    // A bare file name has no folder to create. A folder that already exists is not an error and
    // leaves ec clear.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    return WriteFileReplacing(file, ToText(), error);
}

std::filesystem::path UserBindingsFile() {
    // The test for a leading slash also covers a variable that is set but empty, because its first
    // character is then the terminator.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "velmar" / "bindings.json";
    }
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the path starts at ".", the current working directory.
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "velmar" / "bindings.json";
}

}  // namespace velmar
