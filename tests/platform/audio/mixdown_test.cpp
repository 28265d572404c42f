// The software mixer behind --audio-out, the per-clip play counts every device keeps, and the mixer's
// remembered "on" levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/mixdown_audio_device.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// At 1000 samples per second one sample is one millisecond, so 0.1 s in an Update call is 100
// samples of output.
constexpr int kRate = 1000;

// With a flat signal each mixed sample is simply the level times the gains, and a jump in the
// output can come only from a voice starting, stopping or fading. The count must not be negative,
// because the cast would turn it into a huge size.
AudioClip Constant(const std::string& name, float value, int samples) {
    AudioClip c;
    c.name = name;
    c.sampleRate = kRate;
    c.samples.assign(static_cast<size_t>(samples), value);
    return c;
}

// Largest jump between neighbouring samples, for indices from up to but not including to. Each
// sample is compared with the one before it, so the start is raised to at least 1, and the end is
// held to the buffer's size. An empty range gives 0.
float MaxStep(const std::vector<float>& s, size_t from, size_t to) {
    float worst = 0.0f;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i)
        worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
    return worst;
}

TEST(Mixdown, VoicesMixAtTheirVolumeAndGroupGainForTheirDuration) {
    MixdownAudioDevice device(kRate);
    const AudioClipId tone = device.AddClip(Constant("Tone", 0.5f, 200));  // 0.2 s
    PlaySettings sfx;
    sfx.volume = 0.5f;
    PlaySettings music;
    music.group = "Music";
    ASSERT_TRUE(device.Mixer().SetFloat("MusicVolume", -6.0206f));  // half
    // Output is produced even with no voice playing. The timeline is 100 silent samples, 200 with
    // both voices and 100 silent again, 400 in all.
    device.Update(0.1);
    const VoiceId a = device.Play(tone, sfx);
    const VoiceId b = device.Play(tone, music);
    device.Update(0.1);
    EXPECT_TRUE(device.IsPlaying(a));
    device.Update(0.2);
    EXPECT_FALSE(device.IsPlaying(a));
    EXPECT_FALSE(device.IsPlaying(b));
    const std::vector<float>& out = device.Samples();
    ASSERT_EQ(out.size(), 400u);
    EXPECT_EQ(out[50], 0.0f);                     // before the voices
    EXPECT_NEAR(out[150], 0.25f + 0.25f, 1e-4f);  // 0.5 x 0.5, and 0.5 x half
    EXPECT_EQ(out[350], 0.0f);                    // after them
}

TEST(Mixdown, PitchChangesTheDurationAndLoopsRunUntilStoppedWithoutAClick) {
    MixdownAudioDevice device(kRate);
    const AudioClipId tone = device.AddClip(Constant("Tone", 0.8f, 100));
    PlaySettings fast;
    fast.pitch = 2.0f;
    const VoiceId f = device.Play(tone, fast);
    device.Update(0.04);
    EXPECT_TRUE(device.IsPlaying(f));
    device.Update(0.02);
    EXPECT_FALSE(device.IsPlaying(f));  // 0.1 s at double speed: over after 0.05 s

    PlaySettings loop;
    loop.loop = true;
    const VoiceId l = device.Play(tone, loop);
    // One second is ten passes over the 100-sample clip, so the level just before the stop also
    // shows that the loop kept going.
    device.Update(1.0);
    EXPECT_TRUE(device.IsPlaying(l));
    const size_t stopAt = device.Samples().size();
    device.Stop(l);
    // The voice counts as ended at once, although its fade is still to be written by the next
    // Update.
    EXPECT_FALSE(device.IsPlaying(l));
    device.Update(0.1);
    const std::vector<float>& out = device.Samples();
    // Cutting the voice off here without a fade would make a single step of 0.8, ten times the
    // limit checked below.
    EXPECT_NEAR(out[stopAt - 1], 0.8f, 1e-4f);
    EXPECT_EQ(out.back(), 0.0f);
    // The fade: no step between samples larger than the level over the fade's length.
    EXPECT_LT(MaxStep(out, stopAt - 1, out.size()), 0.8f / 10.0f);
}

TEST(Mixdown, WritesA16BitMonoWaveFile) {
    MixdownAudioDevice device(8000);
    // The clip is at 1000 samples per second and the device at 8000, so its 100 samples last 0.1 s
    // and fill about 800 of the output samples.
    device.AddClip(Constant("Tone", 2.0f, 100));  // over full scale: clipped in the file
    device.Play(device.FindClip("Tone"), {});
    device.Update(0.5);
    const auto file = std::filesystem::temp_directory_path() / "velmar_mixdown_test.wav";
    std::string error;
    ASSERT_TRUE(device.WriteWav(file, error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    // A 44-byte header, then 0.5 s x 8000 = 4000 samples of two bytes each.
    ASSERT_EQ(bytes.size(), 44u + 4000u * 2u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    // Joins two bytes, low byte first as WAVE files store them. The casts to uint8_t keep a char
    // with its top bit set from being sign-extended over the other byte.
    const auto sample = [&](size_t i) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                    (static_cast<uint8_t>(bytes[45 + 2 * i]) << 8));
    };
    EXPECT_EQ(sample(0), 32767);
    // The last sample lies well after the clip's 0.1 s, so it is silent.
    EXPECT_EQ(sample(3999), 0);
    // A directory cannot be opened as the output file, so the call has to report failure and say
    // why.
    EXPECT_FALSE(device.WriteWav(std::filesystem::temp_directory_path(), error));
    EXPECT_FALSE(error.empty());
}

TEST(AudioDevicePlays, AreCountedPerClipWhetherOrNotAVoiceStarts) {
    NullAudioDevice device;
    device.AddClip(Constant("Step", 0.1f, 10));
    device.AddClip(Constant("Empty", 0.0f, 0));
    for (int i = 0; i < 3; ++i) device.Play(device.FindClip("Step"), {});
    // A clip without samples starts no voice, yet the request still counts, so the tally shows
    // what was asked for rather than what was heard.
    EXPECT_EQ(device.Play(device.FindClip("Empty"), {}), 0u);
    device.Play(0, {});
    EXPECT_EQ(device.GetPlayCount("Step"), 3);
    EXPECT_EQ(device.GetPlayCount("Empty"), 1);
    EXPECT_EQ(device.GetPlayCount("Unknown"), 0);
}

TEST(AudioMixerOnLevel, IsTheFirstLevelAskedForOrFullWhenThatWasSilent) {
    AudioMixer mixer;
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", -10.0f));
    ASSERT_TRUE(mixer.SetFloat("SFXVolume", kSilentDb));
    // Starts at a value that neither answer below has, so the 0 read for SFXVolume must have been
    // written by the call.
    float db = 1.0f;
    ASSERT_TRUE(mixer.GetOnLevel("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, -10.0f);
    ASSERT_TRUE(mixer.GetOnLevel("SFXVolume", db));
    // Remembering silence would leave a switch with nothing audible to turn back on to, so 0 dB,
    // full level, takes its place.
    EXPECT_FLOAT_EQ(db, 0.0f);
    // Later changes (a switch turning the channel off) do not move what was remembered.
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", kSilentDb));
    ASSERT_TRUE(mixer.GetOnLevel("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, -10.0f);
    Log::Clear();
    EXPECT_FALSE(mixer.GetOnLevel("Nope", db));
    EXPECT_TRUE(Log::Contains("no exposed parameter 'Nope'"));
}

}  // namespace
}  // namespace velmar
