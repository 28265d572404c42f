/*
 * Tests the component that plays a clip on a scene object, with a silent device in place of real
 * sound. The fixture gives an engine an audio service that owns the device, and running engine
 * frames moves playback on. One further test leaves the service out to check that the component
 * then does nothing.
 */
#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include "platform/audio/audio_service.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
        auto device = std::make_unique<NullAudioDevice>();
        device->AddClip(SynthesizeClip("Jump"));
        device->AddClip(SynthesizeClip("Slide"));
        // The raw pointer has to be taken before the next line moves the device away. From then on
        // the engine's audio service owns the device, and this pointer is only borrowed.
        m_Device = device.get();
        engine.AddService(std::make_unique<AudioService>(std::move(device)));
    }
    Engine engine;
    NullAudioDevice* m_Device = nullptr;
};

TEST_F(AudioSourceTest, PlaysStopsAndEndsWithItsClip) {
    SceneObject* o = engine.GetActiveScene().CreateObject("hero");
    auto* slide = o->AddComponent<AudioSource>();
    slide->m_Clip = "Slide";
    slide->m_Loop = true;
    auto* jump = o->AddComponent<AudioSource>();
    jump->m_Clip = "Jump";
    slide->Play();
    jump->Play();
    EXPECT_TRUE(slide->IsPlaying());
    EXPECT_TRUE(jump->IsPlaying());
    for (int i = 0; i < 120; ++i) engine.RunFrame(1.0 / 60.0);  // two seconds: the jump sound is over
    EXPECT_FALSE(jump->IsPlaying());
    EXPECT_TRUE(slide->IsPlaying());
    slide->Stop();
    EXPECT_FALSE(slide->IsPlaying());
    // Started again after Stop so that the last check can only pass because SetActive ended the
    // loop.
    slide->Play();
    o->SetActive(false);  // a loop stops with its object
    EXPECT_FALSE(slide->IsPlaying());
}

TEST_F(AudioSourceTest, UnknownClipPlaysNothingAndIsReportedOnce) {
    SceneObject* o = engine.GetActiveScene().CreateObject("hero");
    auto* s = o->AddComponent<AudioSource>();
    // Misspelled on purpose. Playing it twice shows that the warning appears once and not per
    // call.
    s->m_Clip = "Jmup";
    s->Play();
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Log::Count("Unknown audio clip \"Jmup\" on hero: it plays nothing"), 1);
}

// Uses a bare engine and not the fixture, because the fixture would register an audio service.
TEST(AudioSourceNoDevice, DoesNothing) {
    Engine engine;
    SceneObject* o = engine.GetActiveScene().CreateObject("o");
    auto* s = o->AddComponent<AudioSource>();
    s->m_Clip = "Jump";
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    s->Stop();
}

}  // namespace
}  // namespace velmar
