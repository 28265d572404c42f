/*
 * Keeps the clip table and play counts shared by the audio devices, and runs the null device's
 * voices, which are timers without sound. A clip's id is its index plus one, so 0 can mean none,
 * and m_Clips and m_PlayCounts grow together so that one id indexes both. Play counts the request
 * and hands it to the device's PlayVoice. On the null device the resulting voice lasts until Stop
 * removes it or Update has run its time down.
 */
#include "platform/audio/audio_device.hpp"

#include <algorithm>
#include <cmath>

namespace velmar {

AudioClipId AudioDevice::AddClip(AudioClip clip) {
    if (const AudioClipId existing = FindClip(clip.name)) {
        // Replacing in place keeps the id and its play count, so ids handed out earlier now name
        // the new clip.
        m_Clips[existing - 1] = std::move(clip);
        OnClipAdded(existing);
        return existing;
    }
    m_Clips.push_back(std::move(clip));
    m_PlayCounts.push_back(0);
    const auto id = static_cast<AudioClipId>(m_Clips.size());
    OnClipAdded(id);
    return id;
}

void AudioDevice::AddDefaultClips() {
    for (AudioClip& c : SynthesizeDefaultClips()) AddClip(std::move(c));
}

AudioClipId AudioDevice::FindClip(std::string_view name) const {
    for (size_t i = 0; i < m_Clips.size(); ++i)
        if (m_Clips[i].name == name) return static_cast<AudioClipId>(i + 1);
    return 0;
}

const AudioClip* AudioDevice::GetClip(AudioClipId id) const {
    return id >= 1 && id <= m_Clips.size() ? &m_Clips[id - 1] : nullptr;
}

VoiceId AudioDevice::Play(AudioClipId clip, const PlaySettings& settings) {
    if (clip >= 1 && clip <= m_PlayCounts.size()) ++m_PlayCounts[clip - 1];
    return PlayVoice(clip, settings);
}

int AudioDevice::GetPlayCount(std::string_view clipName) const {
    const AudioClipId id = FindClip(clipName);
    return id == 0 ? 0 : m_PlayCounts[id - 1];
}

VoiceId NullAudioDevice::PlayVoice(AudioClipId clip, const PlaySettings& s) {
    const AudioClip* c = GetClip(clip);
    if (!c || c->samples.empty()) return 0;
    Voice v;
    v.id = m_Next++;
    v.pitch = std::max(s.pitch, 0.01f);
    // A 3 s clip at pitch 2 has 1.5 s left; the floor on pitch keeps this division away from zero.
    v.remaining = c->Duration() / v.pitch;
    v.loop = s.loop;
    v.volume = s.volume;
    m_Voices.push_back(v);
    return v.id;
}

void NullAudioDevice::Stop(VoiceId voice) {
    std::erase_if(m_Voices, [voice](const Voice& v) { return v.id == voice; });
}

bool NullAudioDevice::IsPlaying(VoiceId voice) const {
    return voice != 0 &&
           std::any_of(m_Voices.begin(), m_Voices.end(), [voice](const Voice& v) { return v.id == voice; });
}

void NullAudioDevice::SetVolume(VoiceId voice, float volume) {
    for (Voice& v : m_Voices)
        if (v.id == voice) v.volume = volume;
}

void NullAudioDevice::SetPitch(VoiceId voice, float pitch) {
    // The time left was worked out when the voice started, so a new pitch does not move its end.
    for (Voice& v : m_Voices)
        if (v.id == voice) v.pitch = std::max(pitch, 0.01f);
}

void NullAudioDevice::Update(double realDelta) {
    for (Voice& v : m_Voices)
        if (!v.loop) v.remaining -= std::max(realDelta, 0.0);
    std::erase_if(m_Voices, [](const Voice& v) { return !v.loop && v.remaining <= 0.0; });
}

}  // namespace velmar
