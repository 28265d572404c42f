/*
 * Owns the input device and, if it is a scripted one, moves it to the engine's step count as each
 * fixed step begins.
 */
#include "platform/input/input_service.hpp"

#include "platform/input/scripted_input_device.hpp"

namespace velmar {

// m_Device must stay declared before m_Scripted, whose initialiser reads it.
InputService::InputService(std::unique_ptr<InputDevice> device)
    : m_Device(std::move(device)), m_Scripted(dynamic_cast<ScriptedInputDevice*>(m_Device.get())) {}

void InputService::OnFixedStepBegin(Engine& engine) {
    if (m_Scripted) m_Scripted->BeginFixedStep(static_cast<int64_t>(engine.GetClock().GetStepCount()));
}

InputDevice* FindInputDevice(Engine& engine) {
    InputService* service = engine.GetService<InputService>();
    return service ? &service->GetDevice() : nullptr;
}

}  // namespace velmar
