#include "platform/audio/audio_source.hpp"

#include "platform/registry.hpp"

namespace velmar {

AudioDevice* AudioSource::Device() const { return GetEngine().GetService<AudioDevice>(); }

void AudioSource::Play() {
    AudioDevice* device = Device();
    if (!device) return;
    if (m_Voice != 0 && device->IsPlaying(m_Voice)) device->Stop(m_Voice);
    m_Voice = device->Play({m_Clip, m_Volume, m_Pitch, m_Loop, m_MixerGroup});
}

void AudioSource::Stop() {
    AudioDevice* device = Device();
    if (!device || m_Voice == 0) return;
    if (device->IsPlaying(m_Voice)) device->Stop(m_Voice);
    m_Voice = 0;
}

bool AudioSource::IsPlaying() const {
    const AudioDevice* device = Device();
    return device && m_Voice != 0 && device->IsPlaying(m_Voice);
}

void AudioSource::PlayOneShot(std::string_view clip, float volumeScale) {
    if (AudioDevice* device = Device()) {
        device->Play({std::string(clip), m_Volume * volumeScale, m_Pitch, false, m_MixerGroup});
    }
}

void AudioSource::SetVolume(float volume) {
    m_Volume = volume;
    if (AudioDevice* device = Device(); device && m_Voice != 0) device->SetVoiceVolume(m_Voice, volume);
}

void AudioSource::Reflect(FieldVisitor& v) {
    v.Field("m_Clip", m_Clip);
    v.Field("m_Volume", m_Volume);
    v.Field("m_Pitch", m_Pitch);
    v.Field("m_Loop", m_Loop);
    v.Field("m_PlayOnAwake", m_PlayOnAwake);
    v.Field("m_MixerGroup", m_MixerGroup);
}

void AudioSource::OnCreate() {
    if (m_PlayOnAwake) Play();
}

// A looping sound must not outlive the object that made it.
void AudioSource::OnDisable() { Stop(); }

VELMAR_REGISTER_COMPONENT(AudioSource);

}  // namespace velmar
