/*
 * Checks that an audio device can be created with or without working sound output, and that
 * voices, group volumes and the synthesised clips behave as callers expect. A clip is added to a
 * device first, Play turns its id into a voice id, and IsPlaying follows that voice to its end.
 * Time on the null device moves only through Update, while the SDL case waits in real time. The
 * log is reached through static calls, so tests that look for a message clear it first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/audio_device.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the environment changes.
        if (const char* old = std::getenv(name)) m_Old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again rather than left as empty text,
        // which getenv would report as set.
        if (m_Old) {
            setenv(m_Name.c_str(), m_Old->c_str(), 1);
        } else {
            unsetenv(m_Name.c_str());
        }
    }

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

TEST(AudioDevice, FallsBackToSilenceWhenNoDeviceOpens) {
    Log::Clear();
    // Declared before the device, so it is destroyed after it: the driver name stays in force for
    // the device's whole life.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::unique_ptr<AudioDevice> device = AudioDevice::Create(false);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_TRUE(Log::Contains("Audio is silent"));
    // The silent device still plays by the clock, so game code sees sounds start and end.
    device->AddDefaultClips();
    const VoiceId v = device->Play(device->FindClip("Jump"), {});
    EXPECT_TRUE(device->IsPlaying(v));
}

TEST(AudioDevice, HeadlessIsSilentWithoutTouchingSdl) {
    std::unique_ptr<AudioDevice> device = AudioDevice::Create(true);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_EQ(device->Name(), "null");
}

TEST(AudioDevice, NullVoicesEndAfterTheirDurationScaledByPitchAndLoopsUntilStopped) {
    NullAudioDevice device;
    AudioClip clip;
    clip.name = "Tone";
    clip.sampleRate = 1000;
    // 500 samples at 1000 per second last 0.5 s at pitch 1.
    clip.samples.assign(500, 0.5f);  // 0.5 s
    const AudioClipId id = device.AddClip(clip);
    struct Case {
        float pitch;
        double stillPlayingAt, endedAt;
    };
    // Each pair of times brackets the expected end, 0.5 s divided by the pitch: 0.5 s at pitch 1,
    // 0.25 s at pitch 2 and 1.0 s at pitch 0.5.
    for (const Case& c : {Case{1.0f, 0.45, 0.55}, Case{2.0f, 0.2, 0.3}, Case{0.5f, 0.95, 1.05}}) {
        PlaySettings s;
        s.pitch = c.pitch;
        const VoiceId v = device.Play(id, s);
        device.Update(c.stillPlayingAt);
        EXPECT_TRUE(device.IsPlaying(v)) << c.pitch;
        // Update takes the time elapsed since the last call, not an absolute time, so only the
        // difference is passed: 0.55 - 0.45 = 0.1 s in the first case.
        device.Update(c.endedAt - c.stillPlayingAt);
        EXPECT_FALSE(device.IsPlaying(v)) << c.pitch;
    }
    PlaySettings loop;
    loop.loop = true;
    const VoiceId l = device.Play(id, loop);
    // Ten seconds is twenty times the clip's length, so only looping can keep this voice alive.
    device.Update(10.0);
    EXPECT_TRUE(device.IsPlaying(l));
    device.Stop(l);
    EXPECT_FALSE(device.IsPlaying(l));
    // Voice id 0 means that nothing started, as with this unknown clip id. Asking about voice 0
    // must be harmless, so callers need not check the result of Play first.
    EXPECT_EQ(device.Play(999, {}), 0u);
    EXPECT_FALSE(device.IsPlaying(0));
}

TEST(AudioDevice, SdlMixerPlaysAndStopsVoicesOnTheDummyDriver) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<AudioDevice> device = AudioDevice::Create(false);
    // An assertion rather than an expectation: on the silent fallback the rest would pass or fail
    // without testing SDL at all.
    ASSERT_FALSE(device->IsSilent()) << "SDL's dummy audio driver should open";
    device->AddDefaultClips();
    PlaySettings loop;
    loop.loop = true;
    loop.group = "Music";
    const VoiceId music = device->Play(device->FindClip("MusicPlains"), loop);
    ASSERT_NE(music, 0u);
    PlaySettings high;
    high.pitch = 1.5f;
    const VoiceId jump = device->Play(device->FindClip("Jump"), high);
    ASSERT_NE(jump, 0u);
    EXPECT_TRUE(device->IsPlaying(music));
    EXPECT_TRUE(device->Mixer().SetFloat("MusicVolume", -12.0f));
    device->Update(0.016);
    device->Stop(music);
    EXPECT_FALSE(device->IsPlaying(music));
    // The short jump (0.18 s, faster at pitch 1.5) ends on its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Update is not called here, so the voice has to finish while this thread sleeps. It should
    // take about 0.18 / 1.5 = 0.12 s; the deadline keeps a voice that never ends from hanging the
    // test.
    while (device->IsPlaying(jump) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(device->IsPlaying(jump));
}

TEST(AudioMixer, ExposedParametersInDecibelsScaleTheirGroupAndChildren) {
    AudioMixer mixer;
    ASSERT_TRUE(mixer.AddGroup("Footsteps", "SFX"));
    ASSERT_TRUE(mixer.ExposeParameter("StepsVolume", "Footsteps"));
    EXPECT_FLOAT_EQ(mixer.GroupGain("Footsteps"), 1.0f);
    // Gain is 10^(dB / 20), so -6.0206 dB is one half. Footsteps has its own parameter still at
    // full level and gets the half from its parent SFX, while Music is outside that branch and
    // stays at 1.
    ASSERT_TRUE(mixer.SetFloat("SFXVolume", -6.0206f));
    EXPECT_NEAR(mixer.GroupGain("Footsteps"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(mixer.GroupGain("Music"), 1.0f);
    ASSERT_TRUE(mixer.SetFloat("StepsVolume", kSilentDb));
    // Exactly zero is required: the plain formula at -80 dB would still leave a gain of 0.0001.
    EXPECT_EQ(mixer.GroupGain("Footsteps"), 0.0f);
    float db = 0;
    ASSERT_TRUE(mixer.GetFloat("SFXVolume", db));
    // Silencing the child leaves the parent's stored level alone.
    EXPECT_FLOAT_EQ(db, -6.0206f);
    // Below -80 is stored as -80 (silence), so a toggle that reads it back gets -80.
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", -200.0f));
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_EQ(db, kSilentDb);

    Log::Clear();
    EXPECT_FALSE(mixer.SetFloat("Nope", 0.0f));
    EXPECT_TRUE(Log::Contains("no exposed parameter 'Nope'"));
    EXPECT_FALSE(mixer.GetFloat("Nope", db));
    EXPECT_FALSE(mixer.AddGroup("Orphan", "Missing"));
    EXPECT_FALSE(mixer.ExposeParameter("X", "Missing"));
    // NaN is refused, since once stored it would spread into every gain computed from it.
    EXPECT_FALSE(mixer.SetFloat("MusicVolume", NAN));
}

TEST(Synth, DefaultClipsAreAudibleBoundedAndMusicLoopsWithoutAClick) {
    for (const AudioClip& c : SynthesizeDefaultClips(22050)) {
        ASSERT_FALSE(c.samples.empty()) << c.name;
        float peak = 0;
        double energy = 0;
        for (float v : c.samples) {
            // This must come before the peak: std::max(peak, NaN) returns peak, so a NaN sample
            // would pass the bounds check unnoticed.
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        EXPECT_LE(peak, 1.0f) << c.name;
        // The root of the mean square measures loudness over the whole clip, so one stray spike in
        // a silent clip is unlikely to satisfy it.
        EXPECT_GT(std::sqrt(energy / c.samples.size()), 0.02) << c.name << " is (nearly) silent";
        if (c.name.rfind("Music", 0) == 0) {
            EXPECT_GT(c.Duration(), 30.0) << c.name << ": a track long enough not to sound like a loop";
            EXPECT_LT(c.Duration(), 60.0) << c.name;
            // When a track repeats, its last sample is followed by its first, so a large gap
            // between them would be heard as a click.
            EXPECT_LT(std::fabs(c.samples.back() - c.samples.front()), 0.05f) << c.name;
        } else {
            // Room in the mix for several effects over the music.
            EXPECT_LE(peak, 0.75f) << c.name;
            double steps = 0;
            for (size_t i = 1; i < c.samples.size(); ++i) steps += std::fabs(c.samples[i] - c.samples[i - 1]);
            // n samples have n - 1 steps between them. The average serves as the clip's own scale
            // for judging the loop seam below.
            const double meanStep = steps / static_cast<double>(c.samples.size() - 1);
            // A one-shot ends in silence; a loop's seam is no bigger a step than the sound makes anyway.
            const bool loop = c.name == "Slide" || c.name == "Jetpack";
            const float end =
                loop ? std::fabs(c.samples.back() - c.samples.front()) : std::fabs(c.samples.back());
            EXPECT_LT(end, loop ? 4.0 * meanStep : 0.01) << c.name;
        }
    }
    Log::Clear();
    EXPECT_TRUE(SynthesizeClip("Kazoo").samples.empty());
    EXPECT_TRUE(Log::Contains("Unknown synthesised sound 'Kazoo'"));
}

}  // namespace
}  // namespace velmar
