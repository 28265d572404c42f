/*
 * Plays one named clip for a scene object and remembers the voice the device gave it, so later
 * calls reach that sound. The device is looked up through the engine on every call, and without
 * one no sound is started. Voice 0 means nothing was started or it has been stopped.
 */
#include "platform/audio/audio_source.hpp"

#include "platform/audio/audio_service.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {

AudioDevice* FindAudioDevice(Engine& engine) {
    AudioService* service = engine.GetService<AudioService>();
    return service ? &service->GetDevice() : nullptr;
}

AudioDevice* AudioSource::Device() const { return FindAudioDevice(GetEngine()); }

void AudioSource::Play() {
    AudioDevice* device = Device();
    if (!device) return;
    // Must come before m_Voice is overwritten: afterwards nothing here could reach the old voice,
    // and a loop would play on.
    if (m_Voice != 0) device->Stop(m_Voice);
    const AudioClipId clip = device->FindClip(m_Clip);
    if (clip == 0) {
        Log::ErrorOnce("audio-clip:" + m_Clip, "Unknown audio clip \"" + m_Clip + "\" on " +
                                                   GetSceneObject().GetName() + ": it plays nothing");
    }
    // The fields are read at this point, so editing them later affects the next Play; SetVolume
    // also reaches the voice now playing.
    PlaySettings settings;
    settings.volume = m_Volume;
    settings.pitch = m_Pitch;
    settings.loop = m_Loop;
    settings.group = m_MixerGroup;
    m_Voice = device->Play(clip, settings);
}

void AudioSource::Stop() {
    AudioDevice* device = Device();
    if (device && m_Voice != 0) device->Stop(m_Voice);
    m_Voice = 0;
}

bool AudioSource::IsPlaying() const {
    const AudioDevice* device = Device();
    return device && m_Voice != 0 && device->IsPlaying(m_Voice);
}

void AudioSource::SetVolume(float volume) {
    // Stored even when nothing plays, so the next Play starts at this level.
    m_Volume = volume;
    if (AudioDevice* device = Device(); device && m_Voice != 0) device->SetVolume(m_Voice, volume);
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

// A looping sound must not outlive the object that plays it.
void AudioSource::OnDisable() { Stop(); }

VELMAR_REGISTER_COMPONENT(AudioSource);

}  // namespace velmar
