#pragma once
// The menu's controls screen: every action the player has, with its key and its game controller button;
// choosing one waits for the next key (or controller button) and binds it, held actions switch between hold
// and toggle, and every change goes to the live input at once and to the bindings file, so it holds at the
// next start. A bindings file that cannot be read is reported (once, where it is read) and ignored, as at
// start-up; the first change moves it aside before the new file is written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/input/bindings.hpp"

namespace velmar {

class DeviceInput;
class Selectable;

// One line of the screen: a button, or one direction of an axis (-1 or +1).
struct ControlRow {
    const char* label;
    const char* name;
    int axisSide = 0;       // 0: a button
    bool holdable = false;  // may be toggled instead of held
};
// The rows, in the order shown.
const std::vector<ControlRow>& ControlRows();

class ControlsScreen : public Component {
public:
    void Open();
    void Close();
    // "key:N" or "pad:N": waits for the key or controller button of row N.
    void Rebind(std::string_view which);
    // Row N: hold or toggle.
    void ToggleMode(std::string_view row);
    void ResetDefaults();

    // What is bound now, and the row waiting for its key (-1: none).
    const BindingTable& GetBindings() const { return m_Table; }
    int GetWaitingRow() const { return m_WaitingRow; }
    // Where changes are written (the user's bindings file unless told otherwise).
    void SetBindingsFile(std::filesystem::path file) { m_File = std::move(file); }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    Ref<SceneObject> panel;
    // Hidden while the screen is open, so keys and the pad move only among the screen's buttons.
    Ref<SceneObject> mainPanel;
    // Takes the keyboard and controller focus when the screen opens; the one that opened it gets it back.
    Ref<Selectable> firstSelected;
    Ref<Selectable> openedFrom;
    Ref<SceneObject> statusText;
    // Per row: its label, key, controller button and mode texts (each holds a UiText).
    std::vector<Ref<SceneObject>> labelTexts;
    std::vector<Ref<SceneObject>> keyTexts;
    std::vector<Ref<SceneObject>> padTexts;
    std::vector<Ref<SceneObject>> modeTexts;

private:
    DeviceInput* LiveInput() const;
    void LoadTable();
    void Bind(int row, bool controller, const std::string& input);
    void Save();
    void Show();
    void SetStatus(std::string text);

    BindingTable m_Table = BindingTable::Defaults();
    std::filesystem::path m_File;
    int m_WaitingRow = -1;
    bool m_WaitingForController = false;
    uint64_t m_AskedInState = 0;  // the input state the choice was asked in: its own click is no answer
    bool m_BadFileSeen = false;
};

}  // namespace velmar
