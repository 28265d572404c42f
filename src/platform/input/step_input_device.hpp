#pragma once
// Inputs a program writes before each fixed step, delivered per step as a replayed track delivers them:
// for tools that drive the hero from a script or a plan rather than from a recorded track.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/input/input_device.hpp"

namespace velmar {

class StepInputDevice : public InputDevice {
public:
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, StepButtonState, std::less<>> buttons;
    // Raised by the writer after each step's inputs are set.
    uint64_t stateId = 0;

    float GetAxis(std::string_view name) const override {
        auto it = axes.find(name);
        return it == axes.end() ? 0.0f : it->second;
    }
    bool GetButton(std::string_view name) const override { return GetStepButton(name).held; }
    bool GetButtonDown(std::string_view name) const override { return GetStepButton(name).pressed; }
    bool GetButtonUp(std::string_view name) const override { return GetStepButton(name).released; }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view) const override { return false; }
    bool GetKeyUp(std::string_view) const override { return false; }
    uint64_t GetStateId() const override { return stateId; }
    bool DeliversPerStep() const override { return true; }
    StepButtonState GetStepButton(std::string_view name) const override {
        auto it = buttons.find(name);
        return it == buttons.end() ? StepButtonState{} : it->second;
    }
};

}  // namespace velmar
