#pragma once
// An input device whose state a test sets frame by frame: axis values, and the buttons that went down or up
// in the current device state (bump `id` for each new state, as a live device does per frame).
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/input/input_device.hpp"

namespace velmar::test {

class FakeInputDevice : public InputDevice {
public:
    std::map<std::string, float, std::less<>> axes;
    std::set<std::string, std::less<>> down;
    std::set<std::string, std::less<>> up;
    // Keys that went down in the current state.
    std::set<std::string, std::less<>> keysDown;
    uint64_t id = 0;

    float GetAxis(std::string_view name) const override {
        auto it = axes.find(name);
        return it == axes.end() ? 0.0f : it->second;
    }
    bool GetButton(std::string_view) const override { return false; }
    bool GetButtonDown(std::string_view name) const override { return down.contains(name); }
    bool GetButtonUp(std::string_view name) const override { return up.contains(name); }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view key) const override { return keysDown.contains(key); }
    bool GetKeyUp(std::string_view) const override { return false; }
    uint64_t GetStateId() const override { return id; }
};

}  // namespace velmar::test
