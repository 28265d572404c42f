#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

using Kind = NullAudioDevice::Event::Kind;

TEST(AudioSourceTest, PlaysAndStopsThroughTheNullDevice) {
    Engine engine;
    auto& device =
        static_cast<NullAudioDevice&>(engine.AddService<AudioDevice>(std::make_unique<NullAudioDevice>()));
    SceneObject* o = engine.GetActiveScene().CreateObject("slide");
    auto* loop = o->AddComponent<AudioSource>();
    loop->m_Clip = "slide";
    loop->m_Loop = true;
    loop->Play();
    EXPECT_TRUE(loop->IsPlaying());
    loop->Play();  // restarting stops the old voice first
    EXPECT_EQ(device.CountPlays("slide"), 2);
    ASSERT_EQ(device.Events().size(), 3u);
    EXPECT_EQ(device.Events()[1].kind, Kind::Stop);
    loop->Stop();
    EXPECT_FALSE(loop->IsPlaying());

    auto* shot = o->AddComponent<AudioSource>();
    shot->m_Clip = "jump";
    shot->Play();
    EXPECT_FALSE(shot->IsPlaying());  // silent clips have no length
    EXPECT_EQ(device.CountPlays("jump"), 1);

    loop->Play();
    o->SetActive(false);  // a looping sound stops with its object
    EXPECT_EQ(device.Events().back().kind, Kind::Stop);
    EXPECT_EQ(device.Events().back().clip, "slide");
}

TEST(AudioSourceTest, WithoutADeviceNothingHappens) {
    Engine engine;
    SceneObject* o = engine.GetActiveScene().CreateObject("o");
    auto* s = o->AddComponent<AudioSource>();
    s->m_Clip = "jump";
    s->Play();
    s->PlayOneShot("land");
    EXPECT_FALSE(s->IsPlaying());
    s->Stop();
}

TEST(AudioSourceTest, MixerParametersDefaultToFullVolume) {
    NullAudioDevice device;
    EXPECT_EQ(device.GetParameter("MusicVolume"), 0.0f);
    device.SetParameter("MusicVolume", -80.0f);
    EXPECT_EQ(device.GetParameter("MusicVolume"), -80.0f);
    PlayRequest request;
    request.clip = "anything";
    EXPECT_EQ(device.Play(request), 1u);
}

}  // namespace
}  // namespace velmar
