#pragma once
// A software mixer that renders everything the game plays into memory, in step with the time it is given,
// as a sound card would play it: for listening to a headless run (velmar --audio-out writes it as a WAV
// file) and for tests of levels and clicks. Voices mix with their volume and mixer group gain (read once per
// update, as the SDL device applies it per frame), pitch resamples linearly, and a stopped voice fades out
// over the same short time as on the SDL device.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_device.hpp"

namespace velmar {

class MixdownAudioDevice final : public AudioDevice {
public:
    explicit MixdownAudioDevice(int sampleRate = 44100);

    std::string Name() const override { return "mixdown"; }
    // No speaker: it only records.
    bool IsSilent() const override { return true; }
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    // Renders realDelta seconds of output.
    void Update(double realDelta) override;

    int SampleRate() const { return m_Rate; }
    // The mono mix so far, unclipped.
    const std::vector<float>& Samples() const { return m_Out; }
    // The mix as a 16-bit mono WAV file (clipped to full scale). False, with `error` set, when it cannot be
    // written; an earlier file stays as it was.
    bool WriteWav(const std::filesystem::path& file, std::string& error) const;

private:
    VoiceId PlayVoice(AudioClipId clip, const PlaySettings& settings) override;

    struct Voice {
        VoiceId id = 0;
        AudioClipId clip = 0;
        double position = 0.0;  // in clip samples
        double step = 1.0;      // clip samples per output sample
        bool loop = false;
        float volume = 1.0f;
        std::string group;
        int fadeLeft = -1;  // output samples of fade-out left once stopped; -1 while playing
        bool done = false;
    };

    int m_Rate;
    int m_FadeSamples;
    double m_Owed = 0.0;  // output samples due but not yet rendered (the fraction)
    std::vector<Voice> m_Voices;
    std::vector<float> m_Out;
    VoiceId m_Next = 1;
};

}  // namespace velmar
