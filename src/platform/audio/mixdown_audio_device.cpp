/*
 * Mixes voices into a growing mono buffer and can save that buffer as a WAV file. PlayVoice, Stop
 * and the setters only change a voice's state; sound is made in Update, which appends the samples
 * due for the time passed and adds each voice into them. A voice leaves the list at the end of the
 * Update in which its clip or its fade runs out.
 */
#include "platform/audio/mixdown_audio_device.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/file_io.hpp"

namespace velmar {
namespace {

// As the SDL device's fade of a stopped channel.
constexpr double kStopFadeSeconds = 0.012;

// Least significant byte first, as WAV requires: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

// At 44100 Hz the fade is 0.012 * 44100 = 529.2, so 529 samples. It is at least 1 because Update
// divides by it.
MixdownAudioDevice::MixdownAudioDevice(int sampleRate)
    : m_Rate(std::max(sampleRate, 1000)),
      m_FadeSamples(std::max(1, static_cast<int>(std::lround(kStopFadeSeconds * m_Rate)))) {}

VoiceId MixdownAudioDevice::PlayVoice(AudioClipId clip, const PlaySettings& s) {
    const AudioClip* c = GetClip(clip);
    if (!c || c->samples.empty()) return 0;
    Voice v;
    v.id = m_Next++;
    v.clip = clip;
    // A 22050 Hz clip on a 44100 Hz mix at pitch 2 advances 0.5 * 2 = 1 clip sample per output
    // sample.
    v.step = static_cast<double>(c->sampleRate) / m_Rate * std::clamp(s.pitch, 0.1f, 4.0f);
    v.loop = s.loop;
    v.volume = s.volume;
    v.group = s.group;
    m_Voices.push_back(std::move(v));
    return m_Voices.back().id;
}

void MixdownAudioDevice::Stop(VoiceId voice) {
    // The fadeLeft test lets a second Stop leave a running fade alone instead of starting it again
    // at full level.
    for (Voice& v : m_Voices)
        if (v.id == voice && v.fadeLeft < 0) v.fadeLeft = m_FadeSamples;
}

bool MixdownAudioDevice::IsPlaying(VoiceId voice) const {
    // A fading voice already counts as stopped, though Update still mixes its tail.
    return voice != 0 && std::any_of(m_Voices.begin(), m_Voices.end(), [voice](const Voice& v) {
               return v.id == voice && v.fadeLeft < 0 && !v.done;
           });
}

void MixdownAudioDevice::SetVolume(VoiceId voice, float volume) {
    for (Voice& v : m_Voices)
        if (v.id == voice) v.volume = volume;
}

void MixdownAudioDevice::SetPitch(VoiceId voice, float pitch) {
    for (Voice& v : m_Voices) {
        if (v.id != voice) continue;
        const AudioClip* c = GetClip(v.clip);
        // The position is kept, so a sounding voice goes on from where it is at the new speed from
        // the next Update.
        v.step = static_cast<double>(c->sampleRate) / m_Rate * std::clamp(pitch, 0.1f, 4.0f);
    }
}

void MixdownAudioDevice::Update(double realDelta) {
    // The fraction of a sample is carried over so that rounding does not add up to drift: 220.5
    // samples due twice in a row render as 220 and then 221.
    m_Owed += std::max(realDelta, 0.0) * m_Rate;
    const auto frames = static_cast<size_t>(std::floor(m_Owed));
    m_Owed -= static_cast<double>(frames);
    const size_t start = m_Out.size();
    m_Out.resize(start + frames, 0.0f);
    for (Voice& v : m_Voices) {
        const std::vector<float>& src = GetClip(v.clip)->samples;
        const double size = static_cast<double>(src.size());
        const float gain = std::clamp(v.volume, 0.0f, 1.0f) * Mixer().GroupGain(v.group);
        for (size_t i = start; i < m_Out.size() && !v.done; ++i) {
            if (v.position >= size) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                // Keeps the overshoot so the loop stays in time: with 100 samples, position 100.4
                // becomes 0.4.
                v.position = std::fmod(v.position, size);
            }
            const auto k = static_cast<size_t>(v.position);
            const float t = static_cast<float>(v.position - static_cast<double>(k));
            const float a = src[k];
            // A loop's last sample leads into its first; a one-shot's into silence.
            const float b = k + 1 < src.size() ? src[k + 1] : (v.loop ? src[0] : 0.0f);
            float fade = 1.0f;
            if (v.fadeLeft >= 0) {
                // Falls in a straight line from 1 at the first faded sample to 1 / m_FadeSamples
                // at the last, after which the voice is done.
                fade = static_cast<float>(v.fadeLeft) / static_cast<float>(m_FadeSamples);
                if (--v.fadeLeft <= 0) v.done = true;
            }
            // With a = 0.2, b = 0.6 and t = 0.25 the clip's value is 0.3 before gain and fade.
            m_Out[i] += (a + (b - a) * t) * gain * fade;
            v.position += v.step;
        }
    }
    std::erase_if(m_Voices, [](const Voice& v) { return v.done; });
}

bool MixdownAudioDevice::WriteWav(const std::filesystem::path& file, std::string& error) const {
    std::string data;
    const auto bytes = static_cast<uint32_t>(m_Out.size() * 2);
    data.reserve(44 + bytes);
    data += "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and length: the 44-byte header counts as 36.
    PutU32(data, 36 + bytes);
    data += "WAVEfmt ";
    PutU32(data, 16);
    PutU16(data, 1);  // PCM
    PutU16(data, 1);  // mono
    PutU32(data, static_cast<uint32_t>(m_Rate));
    PutU32(data, static_cast<uint32_t>(m_Rate) * 2);
    PutU16(data, 2);
    PutU16(data, 16);
    data += "data";
    PutU32(data, bytes);
    for (float v : m_Out) {
        // Clamping comes first because overlapping voices can pass full scale: 1.4 is written as
        // 32767 instead of wrapping to a negative value.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        PutU16(data, static_cast<uint16_t>(s));
    }
    return WriteFileReplacing(file, data, error);
}

}  // namespace velmar
