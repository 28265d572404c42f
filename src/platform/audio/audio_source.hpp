#pragma once
// A sound attached to a scene object: one named clip with its volume, pitch, loop flag and mixer group,
// played through the engine's audio device. Without a device it does nothing.
#include <string>

#include "platform/audio/audio_device.hpp"
#include "platform/component.hpp"

namespace velmar {

class AudioSource : public Component {
public:
    // Starts the clip from the beginning (a voice of this source still playing is stopped first).
    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float volume);

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;

    // A clip name of the device ("Jump", "Slide", ...).
    std::string m_Clip;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_PlayOnAwake = false;
    std::string m_MixerGroup = "SFX";

private:
    AudioDevice* Device() const;

    VoiceId m_Voice = 0;
};

}  // namespace velmar
