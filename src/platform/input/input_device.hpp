#pragma once
// What the game reads from input hardware: named axes and buttons ("Horizontal", "Jump") and keys by name
// ("R", "1", "Keypad1"). The device layer (bindings on keyboard and controllers) and the scripted device
// (a recorded track) both implement it.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace velmar {

// A button as one fixed step sees it: held, and whether a press or a release edge falls on this step.
struct StepButtonState {
    bool held = false;
    bool pressed = false;
    bool released = false;
    constexpr bool operator==(const StepButtonState&) const = default;
};

class InputDevice {
public:
    virtual ~InputDevice() = default;

    // A named axis in [-1, 1], never smoothed; an unknown name reads 0 (logged once), as does a non-finite
    // value.
    virtual float GetAxis(std::string_view name) const = 0;
    // A named button: held now, went down during this frame, went up during this frame. A press and a release
    // within one frame report both edges (and not held). Unknown names read not pressed (logged once).
    virtual bool GetButton(std::string_view name) const = 0;
    virtual bool GetButtonDown(std::string_view name) const = 0;
    virtual bool GetButtonUp(std::string_view name) const = 0;
    // Whether the device knows a button of this name at all; a replayed track knows only those it recorded.
    virtual bool HasButton(std::string_view /*name*/) const { return true; }
    // Keys by their device names (see platform/window/device_events.hpp); unknown names read not pressed.
    virtual bool GetKey(std::string_view key) const = 0;
    virtual bool GetKeyDown(std::string_view key) const = 0;
    virtual bool GetKeyUp(std::string_view key) const = 0;

    // Changes whenever the readable state may have changed: at every frame for devices, at every fixed step
    // for a track. Readers sample each state once.
    virtual uint64_t GetStateId() const = 0;

    // True for devices whose values change only at fixed steps (a replayed track). The input latch then
    // takes each step's values from GetAxis and GetStepButton at that step instead of from frame samples,
    // so that it delivers what was recorded whatever the frame timing.
    virtual bool DeliversPerStep() const { return false; }
    virtual StepButtonState GetStepButton(std::string_view name) const {
        return {GetButton(name), GetButtonDown(name), GetButtonUp(name)};
    }

    // A per-step reader may look a button up once and then read it by slot, with no name lookup per step.
    // kReadByName: this device has no slots (call GetStepButton). kAbsent: the device lacks the button
    // (reported once, as GetStepButton does); it reads as not pressed.
    static constexpr int kReadByName = -1;
    static constexpr int kAbsent = -2;
    virtual int StepButtonSlot(std::string_view /*name*/) const { return kReadByName; }
    virtual StepButtonState GetStepButtonAt(int /*slot*/) const { return {}; }
    // Unique within the process, so that a reader's slots never outlive the device they came from (a new
    // device may take the old one's address).
    uint64_t GetInstanceId() const { return m_InstanceId; }

private:
    static uint64_t NextInstanceId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
    uint64_t m_InstanceId = NextInstanceId();
};

}  // namespace velmar
