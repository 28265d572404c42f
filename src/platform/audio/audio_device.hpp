#pragma once
// The audio device: clips, voices and the mixer. The SDL2_mixer backend plays them; the null device
// keeps time for them silently (headless runs, or no sound card), so "is playing" still ends on time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"

namespace velmar {

using AudioClipId = uint32_t;  // 0: none
using VoiceId = uint32_t;      // 0: none

struct PlaySettings {
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback rate; 2 is an octave up
    bool loop = false;
    std::string group = "SFX";
};

class AudioDevice {
public:
    // The SDL2_mixer device, or the null device when `silent` is set or no audio device opens (an info
    // line says why). Never fails.
    static std::unique_ptr<AudioDevice> Create(bool silent);
    virtual ~AudioDevice() = default;

    virtual std::string Name() const = 0;
    virtual bool IsSilent() const = 0;

    AudioClipId AddClip(AudioClip clip);
    // Adds every synthesised default clip.
    void AddDefaultClips();
    AudioClipId FindClip(std::string_view name) const;
    const AudioClip* GetClip(AudioClipId id) const;

    // 0 when the clip is unknown or no voice is free. Every request is counted per clip, played or not.
    VoiceId Play(AudioClipId clip, const PlaySettings& settings);
    // How often a clip was asked to play since the device was made (tests count the game's sounds).
    int GetPlayCount(std::string_view clipName) const;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Takes effect the next time the voice's clip starts (a loop's next play on the SDL backend).
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    // Once per frame: applies mixer changes and lets finished voices go.
    virtual void Update(double realDelta) = 0;

    AudioMixer& Mixer() { return m_Mixer; }
    const AudioMixer& Mixer() const { return m_Mixer; }

protected:
    virtual VoiceId PlayVoice(AudioClipId clip, const PlaySettings& settings) = 0;
    virtual void OnClipAdded(AudioClipId /*id*/) {}
    std::vector<AudioClip> m_Clips;  // id - 1
    std::vector<int> m_PlayCounts;   // id - 1
    AudioMixer m_Mixer;
};

class NullAudioDevice final : public AudioDevice {
public:
    std::string Name() const override { return "null"; }
    bool IsSilent() const override { return true; }
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void Update(double realDelta) override;

private:
    VoiceId PlayVoice(AudioClipId clip, const PlaySettings& settings) override;

    struct Voice {
        VoiceId id = 0;
        double remaining = 0.0;  // seconds of playback left
        bool loop = false;
        float volume = 1.0f;
        float pitch = 1.0f;
    };
    std::vector<Voice> m_Voices;
    VoiceId m_Next = 1;
};

}  // namespace velmar
