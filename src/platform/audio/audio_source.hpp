#pragma once
// A sound attached to a scene object: one clip with its volume, pitch and loop flag, played through the
// engine's audio device. Without a device (a test engine) it does nothing.
#include <string>
#include <string_view>

#include "platform/audio/audio_device.hpp"
#include "platform/component.hpp"

namespace velmar {

class AudioSource : public Component {
public:
    // Starts the clip (a playing voice of this source is stopped first).
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Plays another clip once without touching the source's own voice.
    void PlayOneShot(std::string_view clip, float volumeScale = 1.0f);
    void SetVolume(float volume);

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;

    std::string m_Clip;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_PlayOnAwake = false;
    std::string m_MixerGroup;

private:
    AudioDevice* Device() const;

    VoiceId m_Voice = 0;
};

}  // namespace velmar
