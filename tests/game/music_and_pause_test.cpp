// Music across scenes, the sound switches, the pause menu and the hero's own sounds, in the game's scenes
// (content/) with the silent audio device, which times every voice and counts every play.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "character/grounded_character_controller.hpp"
#include "game/flow_fixture.hpp"
#include "game/game_prefs.hpp"
#include "game/keep_music_playing.hpp"
#include "game/pause.hpp"
#include "game/respawn_player.hpp"
#include "game/running_sounds.hpp"
#include "game/volume_toggle.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/ui/toggle.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::TestPad;

// A headless game: the content scenes (menu, results, levels 1-3), a prefs store, a pad the test holds,
// the UI, the local adverts and the silent audio device with the synthesised clips.
class SoundWorld {
public:
    // Takes ownership of the store. The default keeps its values in memory, so each world starts
    // with nothing stored; a test about restarts passes a store on disk instead. No scene of the
    // list is loaded here, which lets a test set the mixer or the prefs before its first Load.
    explicit SoundWorld(std::unique_ptr<PrefsStore> store = std::make_unique<MemoryPrefsStore>()) {
        Log::SetEchoToStderr(false);
        Log::Clear();
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        UseUi(engine);
        // The raw pointers to the store, pad and device are taken before each unique_ptr is moved
        // from, since it is null afterwards.
        prefs = store.get();
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
        auto device = std::make_unique<TestPad>();
        pad = device.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
        engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        auto sound = std::make_unique<NullAudioDevice>();
        sound->AddDefaultClips();
        audio = sound.get();
        engine.AddService<AudioService>(std::make_unique<AudioService>(std::move(sound)));
        const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
        // The order gives the numbers that Load takes: 0 is the menu, 1 the results and 2 to 4 are
        // levels 1 to 3.
        engine.SetBuildList({{"menu", scenes + "menu.json"},
                             {"results", scenes + "results.json"},
                             {"level01", scenes + "level01.json"},
                             {"level02", scenes + "level02.json"},
                             {"level03", scenes + "level03.json"}});
        TimeManager::start = true;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60.0);
            // Comes after RunFrame, so the engine has read the pad's state for this frame before
            // the pad closes it.
            pad->EndFrame();
        }
    }
    // Runs two frames after the load, so tests look at a scene whose components have already run.
    // As in Flip, a failed ASSERT here ends the helper and not the test.
    void Load(int index) {
        ASSERT_TRUE(engine.LoadScene(index));
        Frames(2);
    }
    // A switch flipped as a click on it would (the menu may still be under its opening cover).
    void Flip(std::string_view toggle) { ASSERT_TRUE(Object(toggle).GetComponent<Toggle>()->Click()); }
    SceneObject& Object(std::string_view name) {
        SceneObject* o = engine.GetActiveScene().FindObject(name);
        // Throws instead of returning null, so a renamed object fails the test with its name
        // rather than crashing it.
        if (!o) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    // Finds components by dynamic_cast, so classes derived from T are included. Those already
    // marked as destroyed are left out, which keeps a music copy that has removed itself from
    // being counted.
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        for (SceneObject* o : engine.GetActiveScene().GetObjects())
            for (const auto& c : o->GetAllComponents())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
        return out;
    }
    float Db(std::string_view parameter) {
        // Starts at 1 so that a parameter that could not be read does not pass for the full level
        // of 0 dB.
        float db = 1.0f;
        EXPECT_TRUE(audio->Mixer().GetFloat(parameter, db));
        return db;
    }
    SceneObject& Hero() { return *engine.GetActiveScene().FindObjectsWithTag("Player").at(0); }
    // Holds the button for one frame and releases it for another, so two calls in a row are two
    // separate presses. Play also moves on by those two frames unless it is paused.
    void Press(const std::string& button) {
        pad->Press(button);
        Frames(1);
        pad->Release(button);
        Frames(1);
    }

    Engine engine;
    PrefsStore* prefs = nullptr;
    TestPad* pad = nullptr;
    NullAudioDevice* audio = nullptr;
    // Declared after the engine because members are built in this order and destroyed in reverse:
    // the driver refers to an engine that exists throughout its life.
    UiDriver driver{engine};
};

// Looks at direct children only, and passes over a child that has no audio source.
int TracksPlaying(KeepMusicPlaying& music) {
    int n = 0;
    SceneObject& o = music.GetSceneObject();
    for (int i = 0; i < o.GetChildCount(); ++i)
        if (const AudioSource* s = o.GetChild(i)->GetComponent<AudioSource>(); s && s->IsPlaying()) ++n;
    return n;
}

int MusicPlays(const NullAudioDevice& audio) {
    return audio.GetPlayCount("MusicPlains") + audio.GetPlayCount("MusicWoods") +
           audio.GetPlayCount("MusicOlympia");
}

// ---- music ----------------------------------------------------------------------------------------

TEST(Music, OneTrackPlaysOnAcrossSceneLoadsAndLaterCopiesRemoveThemselves) {
    SoundWorld w;
    w.Load(0);
    ASSERT_EQ(w.All<KeepMusicPlaying>().size(), 1u);
    KeepMusicPlaying* first = KeepMusicPlaying::created.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TracksPlaying(*first), 1);
    // Counted again after the four further loads, so a later copy that logged the same message
    // would show up.
    EXPECT_EQ(Log::Count(": feteeet"), 1);
    for (int scene :
         {2, 1, 3, 0}) {  // a level (its copy sits inside the skeleton), results, another, the menu
        w.Load(scene);
        const std::vector<KeepMusicPlaying*> music = w.All<KeepMusicPlaying>();
        ASSERT_EQ(music.size(), 1u) << scene;
        // Compares addresses: it must be the very same component, not a fresh copy that happens to
        // play the same track.
        EXPECT_EQ(music[0], first) << scene;
        EXPECT_EQ(TracksPlaying(*first), 1) << scene;
    }
    EXPECT_EQ(MusicPlays(*w.audio), 1) << "the track went on without a restart";
    EXPECT_EQ(Log::Count(": feteeet"), 1);
}

TEST(Music, StartingInALevelTheSkeletonsMusicLivesOn) {
    SoundWorld w;
    w.Load(2);
    KeepMusicPlaying* first = KeepMusicPlaying::created.Get();
    ASSERT_NE(first, nullptr);
    // The level's copy sits inside the skeleton, so the missing parent shows that it was taken out
    // before the next scene replaces the level.
    EXPECT_EQ(first->GetSceneObject().GetParent(), nullptr);
    w.Load(1);
    EXPECT_EQ(KeepMusicPlaying::created.Get(), first);
    EXPECT_EQ(TracksPlaying(*first), 1);
}

// Music objects built in code, with one short clip per child.
class ShuffleWorld {
public:
    ShuffleWorld() {
        Log::SetEchoToStderr(false);
        auto sound = std::make_unique<NullAudioDevice>();
        for (const char* name : {"A", "C"}) {
            AudioClip clip;
            clip.name = name;
            // Fifty samples at 1000 per second end after three frames, so tracks follow each other
            // quickly enough to watch many choices.
            clip.sampleRate = 1000;
            clip.samples.assign(50, 0.1f);  // 0.05 s
            sound->AddClip(clip);
        }
        audio = sound.get();
        engine.AddService<AudioService>(std::make_unique<AudioService>(std::move(sound)));
    }
    // A music object whose children carry these clips ("" for a child without a source).
    KeepMusicPlaying* Music(const std::vector<std::string>& clips) {
        // Created inactive so that all the children and their clips are in place before the music
        // component wakes with SetActive below.
        SceneObject* root = engine.GetActiveScene().CreateObject("Music", nullptr, false);
        for (const std::string& clip : clips) {
            SceneObject* child = engine.GetActiveScene().CreateObject("Track", root);
            if (!clip.empty()) child->AddComponent<AudioSource>()->m_Clip = clip;
        }
        auto* music = root->AddComponent<KeepMusicPlaying>();
        root->SetActive(true);
        return music;
    }
    Engine engine;
    NullAudioDevice* audio = nullptr;
};

TEST(Music, AnEndedTrackIsFollowedByARandomChildWithATrackSometimesTheSameOne) {
    ShuffleWorld w;
    KeepMusicPlaying* music = w.Music({"A", "", "C"});
    // The first track was chosen while the object was being activated, so its index and its play
    // are recorded before the loop.
    std::set<int> chosen = {music->index};
    int repeats = 0;
    int last = music->index;
    int plays = w.audio->GetPlayCount("A") + w.audio->GetPlayCount("C");
    for (int frame = 0; frame < 600; ++frame) {
        w.engine.RunFrame(1.0 / 60.0);
        // New tracks are noticed by the play count, not by the index, because choosing the same
        // child twice leaves the index unchanged.
        const int now = w.audio->GetPlayCount("A") + w.audio->GetPlayCount("C");
        if (now == plays) continue;
        // A rise of two within one frame would mean that two tracks had started together.
        ASSERT_EQ(now, plays + 1) << "one track at a time";
        plays = now;
        chosen.insert(music->index);
        repeats += music->index == last;
        last = music->index;
    }
    EXPECT_EQ(chosen, (std::set<int>{0, 2})) << "the child without a source is never picked";
    EXPECT_GT(repeats, 0);
    // The 600 frames are 10 s and a clip lasts 0.05 s, so about 200 plays fit at most. Half of
    // that leaves room for a frame or so between tracks.
    EXPECT_GT(plays, 100);

    // With no source under any child the choice has to give up: the index stays 0 and nothing
    // plays.
    ShuffleWorld silent;
    KeepMusicPlaying* none = silent.Music({"", ""});
    silent.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(none->index, 0);
    EXPECT_EQ(silent.audio->GetPlayCount("A") + silent.audio->GetPlayCount("C"), 0);
}

// ---- sound switches -------------------------------------------------------------------------------

TEST(VolumeToggle, AFreshStoreShowsEverySwitchOnAndKeepsTheMixersLevels) {
    SoundWorld w;
    // Set before the menu loads, so the switch finds -6 dB as the channel's level and keeps it in
    // audioDB.
    ASSERT_TRUE(w.audio->Mixer().SetFloat("MusicVolume", -6.0f));
    w.Load(0);
    EXPECT_TRUE(w.Object("MusicToggle").GetComponent<Toggle>()->IsOn());
    EXPECT_TRUE(w.Object("SoundToggle").GetComponent<Toggle>()->IsOn());
    EXPECT_FLOAT_EQ(w.Db("MusicVolume"), -6.0f);
    EXPECT_FLOAT_EQ(w.Db("SFXVolume"), 0.0f);
    EXPECT_FLOAT_EQ(w.Object("MusicToggle").GetComponent<VolumeToggle>()->audioDB, -6.0f);
    // Showing a switch writes nothing: a missing key reads as on and stays missing until the
    // player flips it.
    EXPECT_FALSE(w.prefs->HasKey("MusicVolume"));
}

TEST(VolumeToggle, OffIsStoredTheNextSceneStartsOffAndOnBringsBackTheChannelsLevel) {
    SoundWorld w;
    // A level other than 0 dB tells the two outcomes apart: switching on must return to -6, not
    // simply to full level.
    ASSERT_TRUE(w.audio->Mixer().SetFloat("MusicVolume", -6.0f));
    w.Load(0);
    w.Flip("MusicToggle");
    EXPECT_FALSE(w.Object("MusicToggle").GetComponent<Toggle>()->IsOn());
    // The store holds only the state, 0 for off and 1 for on, and not the level in decibels.
    EXPECT_EQ(w.prefs->GetInt("MusicVolume"), 0);
    EXPECT_EQ(w.Db("MusicVolume"), kSilentDb);

    w.Load(2);  // the level's pause menu has the same switch
    w.Press("Pause");
    Toggle* music = w.Object("PauseMusicToggle").GetComponent<Toggle>();
    EXPECT_FALSE(music->IsOn());
    EXPECT_EQ(w.Db("MusicVolume"), kSilentDb);
    w.Flip("PauseMusicToggle");
    EXPECT_TRUE(music->IsOn());
    EXPECT_EQ(w.prefs->GetInt("MusicVolume"), 1);
    EXPECT_FLOAT_EQ(w.Db("MusicVolume"), -6.0f)
        << "the level the channel had, not the silence of the scene before";
}

TEST(VolumeToggle, TheSwitchesKeepTheirStateAcrossRestartsAndAnythingButAStoredIntReadsOn) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "velmar_volume_toggle";
    // Clears what an interrupted earlier run may have left, since a stored switch would change the
    // result.
    std::filesystem::remove_all(dir);
    {
        // The inner scope ends this world, and its store with it, before the second one opens the
        // same directory. That stands in for a restart of the game.
        SoundWorld w(OpenPrefsStore(dir));
        w.Load(0);
        w.Flip("SoundToggle");
        EXPECT_EQ(w.Db("SFXVolume"), kSilentDb);
        w.prefs->SetString("MusicVolume", "loud");  // a damaged entry
    }
    {
        SoundWorld w(OpenPrefsStore(dir));
        // A level started first: its pause menu's switches apply the stored state from the scene's start.
        w.Load(2);
        // Checked without opening the pause menu, so the stored state must have been applied by
        // the load itself.
        EXPECT_EQ(w.Db("SFXVolume"), kSilentDb);
        EXPECT_FLOAT_EQ(w.Db("MusicVolume"), 0.0f);
        w.Load(0);
        // The stored 0 is still honoured, while the text stored for the music counts as no setting
        // and reads as on.
        EXPECT_FALSE(w.Object("SoundToggle").GetComponent<Toggle>()->IsOn());
        EXPECT_TRUE(w.Object("MusicToggle").GetComponent<Toggle>()->IsOn());
        w.Flip("SoundToggle");
        EXPECT_FLOAT_EQ(w.Db("SFXVolume"), 0.0f) << "off since the launch: on is full level";
    }
    std::filesystem::remove_all(dir);
}

// ---- pause ----------------------------------------------------------------------------------------

TEST(Pause, PausingAndUnPauseChangeOnlyTheStateTheyExpect) {
    // Pausing acts only on a scale of 1 and UnPause only on a scale of 0. A scale of 0.5 belongs
    // to neither state, so both calls must leave it at 0.5.
    struct Case {
        float scale;
        float afterPausing;
        float afterUnPause;
    };
    // clang-format off
    const Case cases[] = {{1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f}};
    // clang-format on
    for (const Case& c : cases) {
        Engine engine;
        auto* pause = engine.GetActiveScene().CreateObject("Pause")->AddComponent<Pause>();
        engine.GetClock().SetTimeScale(c.scale);
        pause->Pausing();
        EXPECT_EQ(engine.GetClock().GetTimeScale(), c.afterPausing) << c.scale;
        // Puts the starting scale back, so UnPause is judged from the case's own state and not
        // from what Pausing left.
        engine.GetClock().SetTimeScale(c.scale);
        pause->UnPause();
        EXPECT_EQ(engine.GetClock().GetTimeScale(), c.afterUnPause) << c.scale;
    }
}

TEST(PauseMenu, ThePauseButtonOrTheHudOpensItStoppingPlayAndResumeGoesOn) {
    SoundWorld w;
    w.Load(2);
    PauseMenu* menu = w.All<PauseMenu>().at(0);
    SceneObject& panel = w.Object("PausePanel");
    EXPECT_FALSE(panel.IsActiveSelf());
    w.Press("Pause");
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_TRUE(panel.IsActiveSelf());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 0.0f);
    // Opening selects the resume button, which gives a keyboard or pad player a starting point;
    // closing clears the selection again.
    EXPECT_EQ(UiSystem::Find(w.engine)->GetSelected(), w.Object("ResumeButton").GetComponent<Selectable>());
    // Fixed steps measure play: frames go on while the menu is open, but the step count must not
    // move.
    const uint64_t steps = w.engine.GetClock().GetStepCount();
    w.Frames(60);
    EXPECT_EQ(w.engine.GetClock().GetStepCount(), steps) << "no play while paused";
    w.Press("Pause");
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(panel.IsActiveSelf());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
    EXPECT_EQ(UiSystem::Find(w.engine)->GetSelected(), nullptr);

    // The second round goes through the on-screen buttons, which must lead to the same state as
    // the pad button.
    ASSERT_TRUE(w.driver.ClickButton("PauseButton"));
    EXPECT_TRUE(menu->IsOpen());
    ASSERT_TRUE(w.driver.ClickButton("ResumeButton"));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
    w.Frames(10);
    EXPECT_GT(w.engine.GetClock().GetStepCount(), steps);
}

TEST(PauseMenu, LosingTheFocusPausesAndThePlayerResumes) {
    SoundWorld w;
    w.Load(2);
    PauseMenu* menu = w.All<PauseMenu>().at(0);
    // Stands for the platform telling the game that it went to the background; the call with false
    // is the return.
    w.engine.SendApplicationPause(true);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 0.0f);
    w.engine.SendApplicationPause(false);
    EXPECT_TRUE(menu->IsOpen()) << "coming back shows the menu; play goes on when the player says so";
    w.Press("Pause");
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
}

TEST(PauseMenu, TheContinuePanelCannotBeSkippedThroughThePauseMenu) {
    SoundWorld w;
    w.Load(2);
    PauseMenu* menu = w.All<PauseMenu>().at(0);
    RespawnPlayer* respawn = RespawnPlayer::respawn.Get();
    ASSERT_NE(respawn, nullptr);
    // Calls the trigger's handler directly, so the hero need not really fall.
    respawn->OnEntered(w.Hero());  // a fall: the continue panel at once
    w.Frames(1);
    ASSERT_TRUE(respawn->IsContinuePanelShown());
    ASSERT_EQ(w.engine.GetClock().GetTimeScale(), 0.0f);
    // Each way into the pause menu is tried in turn: the pad button, the loss of focus, a click on
    // the HUD and a direct Open. None may open it, because resuming would set the time scale back
    // to 1 behind the continue panel.
    w.Press("Pause");
    w.engine.SendApplicationPause(true);
    EXPECT_FALSE(w.driver.ClickButton("PauseButton")) << "the panel covers the HUD";
    menu->Open();  // as the HUD's button would ask
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(w.Object("PausePanel").IsActiveSelf());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 0.0f) << "only the advert or a restart goes on from here";
    EXPECT_TRUE(respawn->IsContinuePanelShown());
}

TEST(PauseMenu, PausingDuringTheDeathPauseHoldsItAndResumingLetsItFinish) {
    SoundWorld w;
    w.Load(2);
    PauseMenu* menu = w.All<PauseMenu>().at(0);
    RespawnPlayer* respawn = RespawnPlayer::respawn.Get();
    SceneObject* hazard = w.engine.GetActiveScene().CreateObject("Needle");
    // The trigger is entered by hand; unlike the fall in the test above, this death waits before
    // it shows the panel.
    hazard->AddComponent<DeathTrigger>()->OnEntered(w.Hero());
    w.Frames(6);  // a tenth of the second before the panel
    w.Press("Pause");
    ASSERT_TRUE(menu->IsOpen());
    // Three seconds of frames, well past the one-second death pause, so a wait counted in real
    // time would have ended here.
    w.Frames(180);
    EXPECT_FALSE(respawn->IsContinuePanelShown()) << "the death pause waits in play time";
    w.Press("Pause");
    EXPECT_FALSE(menu->IsOpen());
    // About 0.9 s of the wait is left, and 70 frames are nearly 1.2 s, so the panel must have
    // appeared by then.
    w.Frames(70);
    EXPECT_TRUE(respawn->IsContinuePanelShown());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 0.0f);
}

// ---- hero sounds ----------------------------------------------------------------------------------

TEST(RunningSounds, FootstepsComeFromEveryStepSoundSlidesDoNotRestartAndDeathDoes) {
    SoundWorld w;
    w.Load(2);
    RunningSounds* sounds = RunningSounds::running.Get();
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->runSounds->GetChildCount(), 4);
    std::set<const AudioSource*> heard;
    // No frame runs between the calls, so time stands still while the 200 footsteps are chosen.
    // The set gathers each source seen playing, and all four must turn up.
    for (int i = 0; i < 200; ++i) {
        sounds->runSound();
        for (int k = 0; k < 4; ++k) {
            const AudioSource* step = sounds->runSounds->GetChild(k)->GetComponent<AudioSource>();
            if (step->IsPlaying()) heard.insert(step);
        }
    }
    EXPECT_EQ(heard.size(), 4u);
    // One play per call, whichever of the two clips the chosen source carries.
    EXPECT_EQ(w.audio->GetPlayCount("Footstep1") + w.audio->GetPlayCount("Footstep2"), 200);

    sounds->slideSound();
    // Asking again while the slide plays must not start it over, so the count stays at 1.
    sounds->slideSound();
    EXPECT_EQ(w.audio->GetPlayCount("Slide"), 1);
    EXPECT_TRUE(sounds->GetSlideSound()->IsPlaying());
    EXPECT_EQ(GroundedCharacterController::GetPublishedSlideSound(), sounds->GetSlideSound());
    // Death does the opposite: each call plays again, and it also silences the slide that is still
    // running.
    sounds->deathSound();
    sounds->deathSound();
    EXPECT_EQ(w.audio->GetPlayCount("Death"), 2);
    EXPECT_FALSE(sounds->GetSlideSound()->IsPlaying());

    // No step or slide sound at all: nothing, and no fault.
    for (int k = 3; k >= 0; --k) sounds->runSounds->GetChild(k)->Destroy();
    sounds->slideSounds->GetChild(0)->Destroy();
    // Gives the destroyed objects a frame to go before the sounds are asked for again.
    w.Frames(1);
    sounds->runSound();
    sounds->slideSound();
    EXPECT_EQ(w.audio->GetPlayCount("Footstep1") + w.audio->GetPlayCount("Footstep2"), 200);
    EXPECT_EQ(w.audio->GetPlayCount("Slide"), 1);
    // The movement code reads the slide sound through this published handle, which must turn null
    // with its object and not dangle.
    EXPECT_EQ(GroundedCharacterController::GetPublishedSlideSound(), nullptr);
}

TEST(RunningSounds, TheSlideLoopLastsOnlyWhileTheVisualShowsASlide) {
    SoundWorld w;
    w.Load(2);
    RunningSounds* sounds = RunningSounds::running.Get();
    Animator* animator = sounds->GetSceneObject().GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Frozen, so the sprite animator leaves the state the test plays.
    w.Hero().GetComponent<GroundedCharacterController>()->SetEnabled(false);
    animator->Play("Crouch");
    w.Frames(30);
    // Half a second in the crouch state, enough for a wrongly placed event to have started the
    // slide sound.
    EXPECT_EQ(w.audio->GetPlayCount("Slide"), 0) << "a crouch is no slide";
    animator->Play("Slide");
    w.Frames(3);
    EXPECT_TRUE(sounds->GetSlideSound()->IsPlaying()) << "the slide's own event starts it";
    w.Press("Pause");
    EXPECT_FALSE(sounds->GetSlideSound()->IsPlaying()) << "silent while play stands still";
    w.Press("Pause");
    // Resuming does not restart the loop by itself; these frames let the slide animation come
    // round to its event again.
    w.Frames(20);
    EXPECT_TRUE(sounds->GetSlideSound()->IsPlaying()) << "and back with the slide's next cycle";
    animator->Play("Idle");
    // One frame is enough: the loop has to stop as soon as the state is left, not when the clip
    // ends.
    w.Frames(1);
    EXPECT_FALSE(sounds->GetSlideSound()->IsPlaying());
}

TEST(RunningSounds, AfterASceneChangeTheHeroSoundsReadAsMissingAndTheMovementCodeCarriesOn) {
    SoundWorld w;
    w.Load(2);
    // Both handles must be set first, or finding them null after the change would prove nothing.
    ASSERT_NE(RunningSounds::running.Get(), nullptr);
    ASSERT_NE(GroundedCharacterController::GetPublishedSlideSound(), nullptr);
    // The results scene has no hero, so the static handles now refer to objects that went with the
    // level.
    w.Load(1);
    EXPECT_EQ(RunningSounds::running.Get(), nullptr);
    EXPECT_EQ(GroundedCharacterController::GetPublishedSlideSound(), nullptr);
    // A jump with a listener stops the (missing) slide sound: nothing to stop, nothing breaks.
    test::TestCourse course;
    course.Floor(0.0f);
    ControlledCapsuleCollider& body = course.AddHero({0.0f, test::kStandingHeight, 0.0f});
    auto* controller = body.GetSceneObject().AddComponent<GroundedCharacterController>();
    int jumps = 0;
    controller->OnJump.AddListener([&] { ++jumps; });
    controller->Jump({0.0f, 10.0f}, true, true, true);
    // The listener ran exactly once, so the jump was carried through although there was no slide
    // sound to stop.
    EXPECT_EQ(jumps, 1);
}

}  // namespace
}  // namespace velmar
