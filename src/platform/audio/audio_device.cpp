#include "platform/audio/audio_device.hpp"

namespace velmar {

VoiceId NullAudioDevice::Play(const PlayRequest& request) {
    const VoiceId id = m_NextVoice++;
    if (request.loop) m_Looping[id] = {request.clip, request.volume};
    m_Events.push_back({Event::Kind::Play, request.clip, id});
    return id;
}

void NullAudioDevice::Stop(VoiceId voice) {
    if (voice == 0) return;
    auto it = m_Looping.find(voice);
    std::string clip = it != m_Looping.end() ? it->second.clip : std::string();
    if (it != m_Looping.end()) m_Looping.erase(it);
    m_Events.push_back({Event::Kind::Stop, std::move(clip), voice});
}

bool NullAudioDevice::IsPlaying(VoiceId voice) const { return m_Looping.contains(voice); }

void NullAudioDevice::SetVoiceVolume(VoiceId voice, float volume) {
    auto it = m_Looping.find(voice);
    if (it != m_Looping.end()) it->second.volume = volume;
}

void NullAudioDevice::SetParameter(std::string_view name, float decibels) {
    m_Parameters[std::string(name)] = decibels;
}

float NullAudioDevice::GetParameter(std::string_view name) const {
    auto it = m_Parameters.find(name);
    return it == m_Parameters.end() ? 0.0f : it->second;
}

int NullAudioDevice::CountPlays(std::string_view clip) const {
    int n = 0;
    for (const Event& e : m_Events) n += (e.kind == Event::Kind::Play && e.clip == clip) ? 1 : 0;
    return n;
}

}  // namespace velmar
