#pragma once
// Sound output as the game sees it: named clips played as voices, and a mixer with named volume parameters
// in decibels. The SDL_mixer backend synthesises its clips at start-up; the null device is silent and keeps
// a record of what it was asked, for headless runs and tests.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace velmar {

// A playing sound; 0 is no voice.
using VoiceId = uint64_t;

struct PlayRequest {
    std::string clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;
    bool loop = false;
    // The mixer parameter whose volume also applies ("" for none), e.g. "SfxVolume", "MusicVolume".
    std::string mixerGroup;
};

class AudioDevice : public EngineService {
public:
    // Unknown clips play nothing and return 0 (the backend logs them once).
    virtual VoiceId Play(const PlayRequest& request) = 0;
    // Stopping a voice that ended or never played is harmless.
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;
    // Mixer parameters in decibels (0 is full volume, -80 silent). Unset names read 0.
    virtual void SetParameter(std::string_view name, float decibels) = 0;
    virtual float GetParameter(std::string_view name) const = 0;
};

class NullAudioDevice final : public AudioDevice {
public:
    struct Event {
        enum class Kind { Play, Stop };
        Kind kind;
        std::string clip;
        VoiceId voice;
    };

    VoiceId Play(const PlayRequest& request) override;
    void Stop(VoiceId voice) override;
    // Silent clips have no length: one-shots end at once, loops play until stopped.
    bool IsPlaying(VoiceId voice) const override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void SetParameter(std::string_view name, float decibels) override;
    float GetParameter(std::string_view name) const override;

    const std::vector<Event>& Events() const { return m_Events; }
    void ClearEvents() { m_Events.clear(); }
    int CountPlays(std::string_view clip) const;

private:
    struct Voice {
        std::string clip;
        float volume = 1.0f;
    };
    VoiceId m_NextVoice = 1;
    std::map<VoiceId, Voice> m_Looping;
    std::map<std::string, float, std::less<>> m_Parameters;
    std::vector<Event> m_Events;
};

}  // namespace velmar
