/*
 * Edits one table of bindings and keeps the live input, the file and the labels in line with it.
 * Rebind only notes which row waits and for which device; OnFrame then watches the live input, and
 * Bind puts the captured name into m_Table. Each change ends in Save, which hands the table to the
 * live device, writes the file and calls Show to redraw the rows. Row numbers index ControlRows
 * and the per-row text lists alike, so all of them must keep the same order.
 */
#include "game/controls_screen.hpp"

#include <charconv>
#include <system_error>

#include "platform/engine.hpp"
#include "platform/file_io.hpp"
#include "platform/input/device_input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

constexpr const char* kNothingBound = "-";

void SetText(const Ref<SceneObject>& holder, std::string text) {
    SceneObject* object = holder.Get();
    if (UiText* label = object ? object->GetComponentInChildren<UiText>(true) : nullptr)
        label->SetText(std::move(text));
}

// The text lists are filled through Reflect and may be shorter than the rows; a row past the end
// gets null and its text is skipped.
const Ref<SceneObject>* At(const std::vector<Ref<SceneObject>>& list, size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

// Accepts a row number only if the whole text is one and it is in range. With 13 rows, "12" gives
// 12, while "13", "-1", "3x" and an empty text give nullopt, so callers may index ControlRows
// without another check.
std::optional<int> RowNumber(std::string_view text) {
    int row = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (ec != std::errc() || end != text.data() + text.size() || row < 0 ||
        row >= static_cast<int>(ControlRows().size()))
        return std::nullopt;
    return row;
}

}  // namespace

const std::vector<ControlRow>& ControlRows() {
    // The position in this list is the N of "key:N" and "pad:N". Inserting a row shifts every
    // later number, so the buttons' arguments and the text lists have to shift with it.
    static const std::vector<ControlRow> rows = {
        {"Run left", "Horizontal", -1},
        {"Run right", "Horizontal", 1},
        {"Up, climb", "Vertical", 1},
        {"Down, climb down", "Vertical", -1},
        {"Jump", "Jump"},
        {"Crouch, slide", "Crouch", 0, true},
        {"Sprint", "Sprint", 0, true},
        {"Dash", "Dash"},
        {"Throw", "Fire"},
        {"Let go", "ClimbRelease"},
        {"Enter a teleporter", "TeleportEnter"},
        {"Pause", "Pause"},
        {"Restart the level", "Restart"},
    };
    return rows;
}

void ControlsScreen::Reflect(FieldVisitor& v) {
    v.Field("panel", panel);
    v.Field("mainPanel", mainPanel);
    v.Field("firstSelected", firstSelected);
    v.Field("openedFrom", openedFrom);
    v.Field("statusText", statusText);
    v.Field("labelTexts", labelTexts);
    v.Field("keyTexts", keyTexts);
    v.Field("padTexts", padTexts);
    v.Field("modeTexts", modeTexts);
}

void ControlsScreen::OnFirstStep() {
    // A path given through SetBindingsFile before the first step is kept.
    if (m_File.empty()) m_File = UserBindingsFile();
    LoadTable();
    Show();
}

DeviceInput* ControlsScreen::LiveInput() const {
    // Null both when there is no input device and when the device is of another kind; callers
    // treat the two alike.
    return dynamic_cast<DeviceInput*>(FindInputDevice(GetEngine()));
}

void ControlsScreen::LoadTable() {
    // The live device holds the bindings in force (the defaults and the file, read at start-up); a replay's
    // scripted device has none, so the file is read as the start-up reads it.
    if (const DeviceInput* live = LiveInput()) {
        m_Table = live->Bindings();
    } else {
        m_Table = BindingTable::Defaults();
        m_Table.ApplyFile(m_File);
    }
}

void ControlsScreen::Open() {
    if (SceneObject* p = panel.Get()) p->SetActive(true);
    if (SceneObject* p = mainPanel.Get()) p->SetActive(false);
    if (UiSystem* ui = UiSystem::Find(GetEngine()))
        if (Selectable* first = firstSelected.Get()) ui->SetSelected(first);
    m_WaitingRow = -1;
    LoadTable();
    Show();
    SetStatus("Choose a key or a controller button to change it");
}

void ControlsScreen::Close() {
    // Ends a pending choice, or the next key pressed after closing would still be bound by
    // OnFrame.
    m_WaitingRow = -1;
    if (SceneObject* p = panel.Get()) p->SetActive(false);
    if (SceneObject* p = mainPanel.Get()) p->SetActive(true);
    if (UiSystem* ui = UiSystem::Find(GetEngine())) ui->SetSelected(openedFrom.Get());
}

void ControlsScreen::Rebind(std::string_view which) {
    const size_t colon = which.find(':');
    // Without a colon the row stays empty, so the text is refused below even though kind then
    // holds all of it.
    const std::optional<int> row =
        colon == std::string_view::npos ? std::nullopt : RowNumber(which.substr(colon + 1));
    const std::string_view kind = which.substr(0, colon);
    if (!row || (kind != "key" && kind != "pad")) {
        Log::Error("Controls screen: no control \"" + std::string(which) + "\" to rebind");
        return;
    }
    m_WaitingRow = *row;
    m_WaitingForController = kind == "pad";
    const InputDevice* device = FindInputDevice(GetEngine());
    // Remembered so that OnFrame can skip the input state that is still current when the choice is
    // asked for.
    m_AskedInState = device ? device->GetStateId() : 0;
    SetStatus(std::string(m_WaitingForController ? "Press a controller button for " : "Press a key for ") +
              ControlRows()[static_cast<size_t>(*row)].label + " (Escape: keep it)");
}

void ControlsScreen::ToggleMode(std::string_view rowText) {
    const std::optional<int> row = RowNumber(rowText);
    // Both checks come before the [] lookup, which would otherwise add an entry to the table for a
    // row that cannot be toggled.
    if (!row || !ControlRows()[static_cast<size_t>(*row)].holdable) return;
    ButtonBinding& b = m_Table.buttons[ControlRows()[static_cast<size_t>(*row)].name];
    b.toggle = !b.toggle;
    Save();
}

void ControlsScreen::ResetDefaults() {
    m_Table = BindingTable::Defaults();
    m_WaitingRow = -1;
    Save();
}

void ControlsScreen::OnFrame() {
    if (m_WaitingRow < 0) return;
    const DeviceInput* live = LiveInput();
    if (!live || live->GetStateId() == m_AskedInState) return;
    const std::string& key = live->GetKeyPressedThisFrame();
    // Tested before the device is chosen, so Escape also cancels a wait for a controller button.
    // It follows that Escape cannot be bound to a row from this screen.
    if (key == "Escape") {
        m_WaitingRow = -1;
        SetStatus("Nothing changed");
        return;
    }
    const std::string& input = m_WaitingForController ? live->GetControllerButtonPressedThisFrame() : key;
    // Nothing of the awaited kind was pressed, so the row goes on waiting; a key does not answer a
    // request for a controller button.
    if (input.empty()) return;
    Bind(m_WaitingRow, m_WaitingForController, input);
}

void ControlsScreen::Bind(int rowIndex, bool controller, const std::string& input) {
    const ControlRow& row = ControlRows()[static_cast<size_t>(rowIndex)];
    m_WaitingRow = -1;
    if (row.axisSide == 0) {
        // The new input replaces the whole list for that device, including any alternatives it
        // held. The other device's list and the toggle flag stay as they were.
        ButtonBinding& b = m_Table.buttons[row.name];
        (controller ? b.controllerButtons : b.keys) = {input};
    } else {
        AxisBinding& a = m_Table.axes[row.name];
        std::vector<AxisButtonPair>& pairs = controller ? a.controllerButtons : a.keys;
        // The first pair is the one shown and changed; a side never bound takes the new input on both sides
        // until its other side is chosen.
        if (pairs.empty()) pairs.push_back({input, input});
        (row.axisSide < 0 ? pairs[0].negative : pairs[0].positive) = input;
    }
    Save();
}

void ControlsScreen::Save() {
    // Applied before the file is touched, so the new bindings work in this session even if writing
    // fails.
    if (DeviceInput* live = LiveInput()) live->SetBindings(m_Table);
    std::error_code ec;
    // A file that cannot be read was ignored at start-up; keep it for the player rather than overwrite it.
    if (!m_BadFileSeen && std::filesystem::is_regular_file(m_File, ec)) {
        // The old file is parsed into a scratch table, so the check leaves the changes in m_Table
        // alone.
        BindingTable probe;
        std::string text, error;
        if (!ReadRegularFile(m_File, text, error) || !probe.ApplyText(text, m_File.string())) {
            std::filesystem::path aside = m_File;
            // += appends to the file name itself, where /= would add a path component: "keys"
            // becomes "keys.bad".
            aside += ".bad";
            std::filesystem::rename(m_File, aside, ec);
            if (!ec) Log::Warning("Moved the unreadable bindings file aside to " + aside.string());
        }
        // Set after the first look at an existing file, whether it was readable or not, so later
        // saves skip the check.
        m_BadFileSeen = true;
    }
    std::string error;
    if (m_Table.WriteFile(m_File, error)) {
        SetStatus("Saved to " + m_File.string());
    } else {
        Log::Error("Cannot save the bindings: " + error);
        SetStatus("Not saved: " + error);
    }
    Show();
}

void ControlsScreen::Show() {
    const std::vector<ControlRow>& rows = ControlRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ControlRow& row = rows[i];
        // An empty mode is written out too, which blanks the mode text of rows that cannot be
        // toggled.
        std::string key = kNothingBound, pad = kNothingBound, mode;
        if (row.axisSide == 0) {
            // Uses find rather than [], so drawing the rows never adds empty entries that a later
            // save would write.
            auto it = m_Table.buttons.find(row.name);
            if (it != m_Table.buttons.end()) {
                if (!it->second.keys.empty()) key = it->second.keys.front();
                if (!it->second.controllerButtons.empty()) {
                    pad = it->second.controllerButtons.front();
                } else if (!it->second.controllerAxes.empty()) {
                    pad = it->second.controllerAxes.front().axis;  // a trigger pulled as a button
                }
                if (row.holdable) mode = it->second.toggle ? "Toggle" : "Hold";
            }
        } else if (auto it = m_Table.axes.find(row.name); it != m_Table.axes.end()) {
            const AxisBinding& a = it->second;
            // The two directions of an axis share one pair: "Run left" shows its negative side and
            // "Run right" its positive side.
            if (!a.keys.empty()) key = row.axisSide < 0 ? a.keys[0].negative : a.keys[0].positive;
            if (!a.controllerButtons.empty())
                pad = row.axisSide < 0 ? a.controllerButtons[0].negative : a.controllerButtons[0].positive;
        }
        if (const Ref<SceneObject>* t = At(labelTexts, i)) SetText(*t, row.label);
        if (const Ref<SceneObject>* t = At(keyTexts, i)) SetText(*t, key);
        if (const Ref<SceneObject>* t = At(padTexts, i)) SetText(*t, pad);
        if (const Ref<SceneObject>* t = At(modeTexts, i)) SetText(*t, mode);
    }
}

void ControlsScreen::SetStatus(std::string text) { SetText(statusText, std::move(text)); }

VELMAR_REGISTER_COMPONENT(ControlsScreen);
VELMAR_REGISTER_METHOD(ControlsScreen, Open);
VELMAR_REGISTER_METHOD(ControlsScreen, Close);
VELMAR_REGISTER_METHOD(ControlsScreen, Rebind);
VELMAR_REGISTER_METHOD(ControlsScreen, ToggleMode);
VELMAR_REGISTER_METHOD(ControlsScreen, ResetDefaults);

}  // namespace velmar
