#pragma once
// The engine's audio device as a service, so components reach it through their engine; it lets finished
// voices go once per frame.
#include <memory>

#include "platform/audio/audio_device.hpp"
#include "platform/engine.hpp"

namespace velmar {

class AudioService final : public EngineService {
public:
    explicit AudioService(std::unique_ptr<AudioDevice> device) : m_Device(std::move(device)) {}
    AudioDevice& GetDevice() { return *m_Device; }
    void OnFrameEnd(Engine& engine) override { m_Device->Update(engine.GetClock().GetRealDelta()); }

private:
    std::unique_ptr<AudioDevice> m_Device;
};

// The engine's device, or null when none was added (code-built test scenes).
AudioDevice* FindAudioDevice(Engine& engine);

}  // namespace velmar
