#pragma once
// The engine's input device as a service, so the game's player inputs reach it through their engine. A
// scripted device (a replayed track) is moved to each fixed step's values at the start of that step; a live
// device is refreshed by whoever feeds it events (BeginFrame, then the frame's events).
#include <memory>

#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"

namespace velmar {

class ScriptedInputDevice;

class InputService final : public EngineService {
public:
    explicit InputService(std::unique_ptr<InputDevice> device);
    InputDevice& GetDevice() { return *m_Device; }
    void OnFixedStepBegin(Engine& engine) override;

private:
    std::unique_ptr<InputDevice> m_Device;
    ScriptedInputDevice* m_Scripted = nullptr;
};

// The engine's device, or null when none was added (code-built test scenes).
InputDevice* FindInputDevice(Engine& engine);

}  // namespace velmar
