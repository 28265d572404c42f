/*
 * Plays clips on SDL2_mixer's channels and picks the device the game gets. Open must succeed
 * before anything is played, since it learns the output format and sizes the channel table.
 * PlayVoice takes a converted chunk from ChunkFor, starts it on a free channel and records the
 * voice in m_Voices and as the channel's owner in m_Owner. Channels are reused, so a voice
 * controls its channel only while m_Owner still names it. Update drops voices that have ended and
 * passes mixer levels on to the rest.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/audio/audio_device.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

constexpr int kChannels = 32;
// A stopped voice fades out over this long instead of being cut, which would click.
constexpr int kStopFadeMs = 12;

// Plays clips as SDL2_mixer chunks on its channels. Pitch is applied by resampling when a voice starts;
// resampled chunks are cached per clip and pitch (in hundredths).
class SdlAudioDevice final : public AudioDevice {
public:
    // The order matters: channels stop before the chunks they read are freed, and chunks are freed
    // before the mixer closes.
    ~SdlAudioDevice() override {
        Mix_HaltChannel(-1);
        for (auto& [key, chunk] : m_Chunks) {
            Mix_FreeChunk(chunk.chunk);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("SDL audio: ") + SDL_GetError();
            return false;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            why = std::string("no audio device opens (") + Mix_GetError() + ")";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // The values in use are read back because the device may not run at what was asked for;
        // ChunkFor converts to these.
        Mix_QuerySpec(&freq, &format, &channels);
        m_Freq = freq;
        m_Format = format;
        m_DeviceChannels = channels;
        Mix_AllocateChannels(kChannels);
        m_Owner.assign(kChannels, 0);
        const char* driver = SDL_GetCurrentAudioDriver();
        m_Driver = driver ? driver : "?";
        return true;
    }

    std::string Name() const override { return "sdl2-mixer (" + m_Driver + ")"; }
    bool IsSilent() const override { return false; }

    VoiceId PlayVoice(AudioClipId clip, const PlaySettings& s) override {
        const AudioClip* c = GetClip(clip);
        if (!c || c->samples.empty()) return 0;
        // Rounding to hundredths lets near-equal pitches share a chunk: 1.234 becomes 123. The
        // limits 10 and 400 stand for pitch 0.1 and 4.
        const int pitchKey = std::clamp(static_cast<int>(std::lround(s.pitch * 100.0f)), 10, 400);
        Mix_Chunk* chunk = ChunkFor(clip, pitchKey);
        if (!chunk) return 0;
        // The first -1 asks for any free channel, the -1 for loops means repeat without end.
        const int channel = Mix_PlayChannel(-1, chunk, s.loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) {
            Log::ErrorOnce("audio-no-channel", "No free audio channel: a sound was dropped");
            return 0;
        }
        const VoiceId id = m_Next++;
        // Overwrites the id of a finished voice that Update has not yet dropped, so that voice
        // cannot act on the new sound.
        m_Owner[channel] = id;
        m_Voices[id] = {channel, s.volume, s.group};
        // Volume belongs to the channel and outlives a sound, so each start must replace what the
        // last voice left there.
        ApplyVolume(m_Voices[id]);
        return id;
    }

    void Stop(VoiceId voice) override {
        auto it = m_Voices.find(voice);
        if (it == m_Voices.end()) return;
        // If another voice has since taken the channel, fading it would silence the wrong sound;
        // only the stale entry is erased then.
        if (m_Owner[it->second.channel] == voice) {
            Mix_FadeOutChannel(it->second.channel, kStopFadeMs);
            // Clearing the owner detaches the voice at once, while the channel stays busy until
            // the fade ends and is not handed out before that.
            m_Owner[it->second.channel] = 0;
        }
        m_Voices.erase(it);
    }

    bool IsPlaying(VoiceId voice) const override {
        auto it = m_Voices.find(voice);
        if (it == m_Voices.end()) return false;
        // The owner test is needed because the channel may be busy with a later voice's sound.
        return m_Owner[it->second.channel] == voice && Mix_Playing(it->second.channel) != 0;
    }

    void SetVolume(VoiceId voice, float volume) override {
        auto it = m_Voices.find(voice);
        if (it == m_Voices.end()) return;
        it->second.volume = volume;
        ApplyVolume(it->second);
    }

    // The pitch is already resampled into the chunk, so a sounding voice cannot change it; a new
    // pitch comes in with the settings of the next Play.
    void SetPitch(VoiceId, float) override {}

    void Update(double) override {
        for (auto it = m_Voices.begin(); it != m_Voices.end();) {
            if (!IsPlaying(it->first)) {
                it = m_Voices.erase(it);
            } else {
                // Applied again every frame so that a changed group level reaches sounds already
                // playing.
                ApplyVolume(it->second);
                ++it;
            }
        }
    }

private:
    struct Voice {
        int channel = 0;
        float volume = 1.0f;
        std::string group;
    };
    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        std::vector<Uint8> data;  // owned here; the chunk points into it
    };

    void ApplyVolume(const Voice& v) {
        const float gain = Clamp01(v.volume) * Mixer().GroupGain(v.group);
        // MIX_MAX_VOLUME is 128, so a gain of 0.5 sets 64. A group gain above 1 can lift a quiet
        // voice, but the result stops at 128.
        Mix_Volume(v.channel,
                   std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME));
    }

    static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    void OnClipAdded(AudioClipId id) override {
        // A replaced clip drops its cached chunks.
        for (auto it = m_Chunks.begin(); it != m_Chunks.end();) {
            // The key is (clip, pitch), so this matches the clip at every pitch it was played at.
            if (it->first.first == id) {
                // A channel may still be reading the chunk about to be freed. This halts all
                // channels, so voices of other clips end too and the next Update drops them.
                Mix_HaltChannel(-1);
                Mix_FreeChunk(it->second.chunk);
                it = m_Chunks.erase(it);
            } else {
                ++it;
            }
        }
    }

    Mix_Chunk* ChunkFor(AudioClipId clip, int pitchKey) {
        auto key = std::make_pair(clip, pitchKey);
        auto it = m_Chunks.find(key);
        if (it != m_Chunks.end()) return it->second.chunk;
        const AudioClip& c = *GetClip(clip);
        // Resample to the device rate and the pitch in one step (linear interpolation).
        const double step = static_cast<double>(c.sampleRate) / m_Freq * (pitchKey / 100.0);
        // 44100 samples at the device rate and pitch 2 give step 2 and floor(44099 / 2) = 22049
        // frames. At least one frame is made, so a one-sample clip still yields a chunk.
        const auto frames = static_cast<size_t>(std::max(1.0, std::floor((c.samples.size() - 1) / step)));
        std::vector<float> mono(frames);
        for (size_t i = 0; i < frames; ++i) {
            const double pos = i * step;
            const auto k = static_cast<size_t>(pos);
            const float t = static_cast<float>(pos - k);
            const float a = c.samples[std::min(k, c.samples.size() - 1)];
            // The neighbour can lie past the end, as with a one-sample clip where k + 1 is 1; the
            // last sample is used again then.
            const float b = c.samples[std::min(k + 1, c.samples.size() - 1)];
            mono[i] = a + (b - a) * t;
        }
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, m_Freq, m_Format, static_cast<Uint8>(m_DeviceChannels),
                              m_Freq) < 0) {
            Log::ErrorOnce("audio-cvt",
                           std::string("Cannot convert sounds for the audio device: ") + SDL_GetError());
            return nullptr;
        }
        Chunk out;
        cvt.len = static_cast<int>(frames * sizeof(float));
        // SDL converts in place and may need more room on the way than the input takes, so the
        // buffer is sized by len_mult first.
        out.data.resize(static_cast<size_t>(cvt.len) * std::max(cvt.len_mult, 1));
        std::memcpy(out.data.data(), mono.data(), frames * sizeof(float));
        cvt.buf = out.data.data();
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            Log::ErrorOnce("audio-cvt",
                           std::string("Cannot convert sounds for the audio device: ") + SDL_GetError());
            return nullptr;
        }
        // Cut to the converted length before the chunk is made, so that no leftover bytes are
        // played after the sound.
        out.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
        out.chunk = Mix_QuickLoad_RAW(out.data.data(), static_cast<Uint32>(out.data.size()));
        if (!out.chunk) return nullptr;
        Mix_Chunk* chunk = out.chunk;
        // Moving the vector hands over its buffer without moving the bytes, so the chunk's pointer
        // into it stays valid.
        m_Chunks.emplace(key, std::move(out));
        return chunk;
    }

    int m_Freq = 44100;
    Uint16 m_Format = AUDIO_S16SYS;
    int m_DeviceChannels = 2;
    std::string m_Driver;
    std::map<std::pair<AudioClipId, int>, Chunk> m_Chunks;
    std::map<VoiceId, Voice> m_Voices;
    std::vector<VoiceId> m_Owner;  // per channel, the voice that last started on it
    VoiceId m_Next = 1;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Create(bool silent) {
    if (silent) return std::make_unique<NullAudioDevice>();
    auto device = std::make_unique<SdlAudioDevice>();
    std::string why;
    if (!device->Open(why)) {
        Log::Warning("Audio is silent: " + why);
        return std::make_unique<NullAudioDevice>();
    }
    return device;
}

}  // namespace velmar
