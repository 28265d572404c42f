/*
 * Checks how scene transitions, the level stopwatch and the finish line work together on state
 * that outlives a single scene: the stored prefs and class-wide fields such as
 * LevelTimer::levelTime and TimeManager::start. Each test, and each table case that touches the
 * engine, builds its own FlowWorld, changes state through the components, then lets time pass and
 * looks at the active scene. A transition through a SceneLoader lasts about two seconds, which is
 * why many waits add up to 2.1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow_fixture.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"
#include "game/rewarded_ads.hpp"
#include "game/scene_loader.hpp"
#include "level/world_turner.hpp"

namespace velmar {
namespace {

using test::FlowWorld;
using test::kCourseIndex;

// A loader made in code with the given tips and as many inactive pictures as asked.
SceneLoader& MakeLoader(Engine& engine, std::vector<std::string> tips, int pictures) {
    Scene& scene = engine.ResetToEmptyScene("loader", 3);
    // Tips and pictures are filled in before AddComponent, because the table test reads the shown
    // tip straight afterwards without running a frame.
    auto loader = std::make_unique<SceneLoader>();
    loader->Tips = std::move(tips);
    for (int i = 0; i < pictures; ++i) {
        loader->TipsImages.push_back(scene.CreateObject("Tip" + std::to_string(i), nullptr, false));
    }
    SceneObject* o = scene.CreateObject("TransitionScreen");
    // AddComponent takes ownership, so the loader is reached again through the pointer it returns.
    // The static_cast is valid because the component was created as a SceneLoader just above.
    return *static_cast<SceneLoader*>(o->AddComponent(std::move(loader)));
}

TEST(SceneLoaderTips, ShowsTheStoredTipOrFallsBack) {
    struct Case {
        const char* name;
        const char* storedTip;  // null: absent
        int storedIndex;        // -100: absent
        int tips;
        int pictures;
        std::string shownTip;
        int shownPicture;
        const char* logLine;
    };
    // An index outside the tips falls back to tip 0: with three tips, a stored 9 or -4 shows "tip
    // 0" and not the stored "old tip". Pictures are bounded separately, so index 2 with one
    // picture keeps the text "tip 2" but shows picture -1, meaning none. With no tips at all, even
    // a stored text is ignored.
    const std::vector<Case> cases = {
        {"first launch", nullptr, -100, 3, 3, "tip 0", 0, "the tip index is0"},
        {"stored tip", "tip 2", 2, 3, 3, "tip 2", 2, "the tip index is2"},
        {"index past the tips", "old tip", 9, 3, 3, "tip 0", 0, "the tip index is0"},
        {"negative index", "old tip", -4, 3, 3, "tip 0", 0, "the tip index is0"},
        {"fewer pictures than tips", "tip 2", 2, 3, 1, "tip 2", -1, "the tip index is2"},
        {"no pictures", nullptr, -100, 2, 0, "tip 0", -1, "the tip index is0"},
        {"no tips", "old tip", 1, 0, 0, "", -1, "the tip index is none (no tips)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        if (c.storedTip) w.prefs->SetString("tip", c.storedTip);
        // The marker for an absent index is -100 because small negative numbers are real input
        // here, as in the -4 case.
        if (c.storedIndex != -100) w.prefs->SetInt("tipindex", c.storedIndex);
        std::vector<std::string> tips;
        for (int i = 0; i < c.tips; ++i) tips.push_back("tip " + std::to_string(i));
        SceneLoader& loader = MakeLoader(w.engine, tips, c.pictures);
        EXPECT_EQ(loader.GetShownTip(), c.shownTip);
        EXPECT_EQ(loader.GetShownTipIndex(), c.shownPicture);
        for (int i = 0; i < c.pictures; ++i) {
            // Exactly the chosen picture may be active. When shownPicture is -1 no i equals it, so
            // all the pictures must be inactive.
            EXPECT_EQ(loader.TipsImages[i]->IsActiveSelf(), i == c.shownPicture) << "picture " << i;
        }
        EXPECT_TRUE(Log::Contains(c.logLine));
    }
}

TEST(SceneLoaderTips, TransitionStoresTheTipTheNextSceneShows) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    SceneLoader& loader = w.On<SceneLoader>("TransitionScreen");
    // The tip is chosen and stored during this call, so the checks below need no frame in between.
    ASSERT_TRUE(loader.LoadNextScene(1));
    const int index = w.prefs->GetInt("tipindex");
    // These bounds are asserted before the index is used on Tips and TipsImages, so a bad value
    // stops the test instead of reading out of range.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 8);
    EXPECT_EQ(w.prefs->GetString("tip"), loader.Tips[static_cast<size_t>(index)]);
    EXPECT_EQ(loader.GetShownTip(), loader.Tips[static_cast<size_t>(index)]);
    EXPECT_TRUE(loader.TipsImages[static_cast<size_t>(index)]->IsActiveSelf());
    EXPECT_TRUE(w.Object("Cover").IsActiveSelf());
    // The loader dies with its scene: keep what is compared after the load.
    const bool hadTips = !loader.Tips.empty();
    w.Seconds(2.1);
    ASSERT_EQ(w.ActiveScene().GetName(), "results");
    SceneLoader& next = w.On<SceneLoader>("TransitionScreen");
    // The loader in the results scene is a different object, so the tip can only match if it
    // travelled through the prefs. The picture index matches as well, which needs the results
    // scene to have a picture at that index.
    EXPECT_EQ(next.GetShownTip(), hadTips ? w.prefs->GetString("tip") : "");
    EXPECT_EQ(next.GetShownTipIndex(), index);
}

TEST(SceneLoaderTips, SingleTipIsAlwaysTipZero) {
    FlowWorld w;
    SceneLoader& loader = MakeLoader(w.engine, {"only"}, 1);
    // Repeated because the loader must accept a new request after each refused load, and the
    // choice must stay 0 every time.
    for (int i = 0; i < 3; ++i) {
        loader.StopAllSequences();
        EXPECT_TRUE(loader.LoadNextScene(5)) << i;
        EXPECT_EQ(w.prefs->GetInt("tipindex"), 0);
        EXPECT_EQ(w.prefs->GetString("tip"), "only");
        w.Seconds(2.1);  // index 5 is not in the build list: the load is refused and the loader frees up
    }
}

TEST(SceneLoading, SecondLoadDuringTransitionIsIgnored) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    SceneLoader& loader = w.On<SceneLoader>("TransitionScreen");
    EXPECT_TRUE(loader.LoadNextScene(1));
    w.Seconds(1.0);
    // One second in, the first load is still pending, so a second is refused both on the loader
    // itself and through the static entry point.
    EXPECT_FALSE(loader.LoadNextScene(0));
    EXPECT_FALSE(SceneLoader::RequestSceneLoad(w.engine, 0));
    EXPECT_TRUE(Log::Contains("Scene load 0 ignored: another scene load is pending"));
    w.Seconds(1.1);
    EXPECT_EQ(w.ActiveScene().GetName(), "results");
    // The extra wait shows that the ignored request was dropped, not queued: had it been kept, the
    // menu would have replaced the results by now.
    w.Seconds(3.0);
    EXPECT_EQ(w.ActiveScene().GetName(), "results");
}

TEST(SceneLoading, RestartWhilePausedLoadsInRealTimeAtScaleOne) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    w.engine.GetClock().SetTimeScale(0.0f);
    // The restart loads the same scene again, so names cannot tell old from new. This reference to
    // the old hero going missing is what proves that the scene was rebuilt.
    Ref<SceneObject> before(&w.Object("Hero"));
    ASSERT_TRUE(SceneLoader::RequestSceneLoad(w.engine, kCourseIndex));
    // The two waits bracket the load: at 1.9 s the old hero and the zero time scale are still
    // there, and by 2.1 s both have changed. The countdown finishes although scaled time stands
    // still.
    w.Seconds(1.9);
    EXPECT_EQ(before.Get(), &w.Object("Hero"));
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 0.0f);
    w.Seconds(0.2);
    EXPECT_NE(w.ActiveScene().FindObject("Hero"), nullptr);
    EXPECT_TRUE(before.IsMissing());
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
}

TEST(SceneLoading, SceneWithoutLoaderLoadsDirectly) {
    FlowWorld w;
    w.engine.ResetToEmptyScene("bare", 3);
    // An empty scene has no loader, so the static reference is empty and the request has no
    // transition to run.
    EXPECT_FALSE(SceneLoader::sceneLoader);
    w.engine.GetClock().SetTimeScale(0.0f);
    EXPECT_TRUE(SceneLoader::RequestSceneLoad(w.engine, 1));
    // No frame runs between the request and this check, so the load must have happened inside the
    // call. The scale was set to 0 first to show that this path restores it too.
    EXPECT_EQ(w.ActiveScene().GetName(), "results");
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
}

TEST(Stopwatch, FormatsMinutesSecondsHundredths) {
    struct Case {
        float t;
        const char* text;
    };
    // Minutes wrap at 60 and hours are dropped: 3725.5 s is 62 min 5.5 s and reads 02:05:50.
    // Hundredths are cut, not rounded, so 0.999 s reads 00:00:99 rather than 00:01:00.
    for (const Case& c : std::vector<Case>{{0.0f, "00:00:00"},
                                           {42.25f, "00:42:25"},
                                           {67.5f, "01:07:50"},
                                           {3725.5f, "02:05:50"},
                                           {0.999f, "00:00:99"}}) {
        const ClockFields f = SplitClock(c.t);
        EXPECT_EQ(FormatClock(f.min, f.sec, f.msec), c.text) << c.t;
    }
}

TEST(Stopwatch, SurvivesSceneLoadsOnceAndKeepsItsAdvert) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    LevelTimer* timer = LevelTimer::levelTime.Get();
    ASSERT_NE(timer, nullptr);
    RewardedAds* ads = RewardedAds::instance.Get();
    ASSERT_NE(ads, nullptr);
    // The advert component sits on the first child of the timer's object, so both are expected to
    // survive a load together.
    ASSERT_EQ(&ads->GetSceneObject(), timer->GetSceneObject().GetChild(0));
    // These values mark the surviving timer: a fresh one replacing it would not carry 12.5 and
    // connected.
    timer->SetClock(12.5f);
    timer->connected = true;
    // The first pass goes to the results and the second returns to the course, whose file brings a
    // stopwatch and an advert of its own. The counts of one show that the newcomers do not stay
    // beside the survivors.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(w.engine.LoadScene(load == 0 ? 1 : kCourseIndex));
        w.Frames(2);
        EXPECT_EQ(LevelTimer::levelTime.Get(), timer);
        EXPECT_EQ(RewardedAds::instance.Get(), ads);
        EXPECT_EQ(w.ActiveScene().FindComponents<LevelTimer>(true).size(), 1u);
        EXPECT_EQ(w.ActiveScene().FindComponents<RewardedAds>(true).size(), 1u);
        EXPECT_FLOAT_EQ(timer->time, 12.5f);
        EXPECT_TRUE(timer->connected);
    }
}

// The class-wide fields start afresh with every engine (no test resets them by hand), and an engine that
// goes leaves no published instance of its objects behind.
TEST(Stopwatch, EveryRunStartsArmedAndSeesNoInstanceOfAnEarlierRun) {
    {
        FlowWorld w;
        ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
        w.Frames(2);
        // Starting the timer leaves the flag false, so finding it true in the next world proves
        // that it was reset.
        w.On<TimeManager>("StopwatchDisplay").startTimer();
        EXPECT_FALSE(TimeManager::start);
        // Each reference must have been set during the first run, otherwise the empty handles
        // checked afterwards would prove nothing.
        for (bool published :
             {!LevelTimer::levelTime.IsMissing(), !TimeManager::instance.IsMissing(),
              !RewardedAds::instance.IsMissing(), !SceneLoader::sceneLoader.IsMissing(),
              !RespawnPlayer::respawn.IsMissing(), !SpawnerManager::spawnerManager.IsMissing(),
              !WorldTurner::worldTurner.IsMissing()}) {
            EXPECT_TRUE(published);
        }
    }
    // Comparing with a default Handle is stricter than IsMissing, which is also true for a
    // reference whose object was destroyed. The references must actually be cleared.
    for (Handle h : {LevelTimer::levelTime.GetHandle(), TimeManager::instance.GetHandle(),
                     RewardedAds::instance.GetHandle(), SceneLoader::sceneLoader.GetHandle(),
                     RespawnPlayer::respawn.GetHandle(), SpawnerManager::spawnerManager.GetHandle(),
                     WorldTurner::worldTurner.GetHandle()}) {
        EXPECT_EQ(h, Handle{});
    }
    FlowWorld again;
    // Checked before any scene loads, so the flag comes from the new world and not from a
    // component in the course.
    EXPECT_TRUE(TimeManager::start);
    ASSERT_TRUE(again.engine.LoadScene(kCourseIndex));
    again.Frames(2);
    LevelTimer& timer = *LevelTimer::levelTime;
    EXPECT_EQ(&timer.GetScene(), &again.ActiveScene());
    EXPECT_FALSE(timer.isRunning);
    EXPECT_EQ(timer.time, 0.0f);
}

TEST(Stopwatch, RunsOnScaledTimeAndMirrorsTheAdvert) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    TimeManager& display = w.On<TimeManager>("StopwatchDisplay");
    LevelTimer& timer = *LevelTimer::levelTime;
    display.startTimer();
    EXPECT_TRUE(timer.isRunning);
    EXPECT_FALSE(TimeManager::start);
    w.Seconds(1.0);
    EXPECT_NEAR(timer.time, 1.0f, 0.02f);
    EXPECT_TRUE(timer.rewardedLoaded);  // the local advert loads in 0.5 s
    w.engine.GetClock().SetTimeScale(0.0f);
    const float paused = timer.time;
    w.Seconds(1.0);
    // Exact equality is right here: at scale 0 not even a tiny amount may be added.
    EXPECT_EQ(timer.time, paused);
    // The text is compared while the timer is frozen, so the display cannot be a frame behind the
    // fields it mirrors.
    EXPECT_EQ(display.GetShownText(), FormatClock(timer.min, timer.sec, timer.msec));
}

TEST(Stopwatch, ArmingTable) {
    // The static start flag means "armed": startTimer works only while it is true and clears it,
    // and ResetTimer works only while it is false and sets it. A callStart of false means that the
    // case calls ResetTimer.
    struct Case {
        const char* name;
        bool armed;
        bool callStart;
        bool runningAfter;
        bool armedAfter;
        bool zeroAfter;
    };
    const std::vector<Case> cases = {
        {"start while armed", true, true, true, false, false},
        {"start while not armed", false, true, false, false, false},
        {"reset while not armed", false, false, false, true, true},
        {"reset while armed does nothing", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
        w.Frames(2);
        LevelTimer& timer = *LevelTimer::levelTime;
        // A non-zero time is planted so that zeroAfter can tell a real reset from a call that did
        // nothing.
        timer.SetClock(5.0f);
        // Set after the scene has loaded, so the case decides the flag whatever the loading left
        // in it.
        TimeManager::start = c.armed;
        TimeManager& display = w.On<TimeManager>("StopwatchDisplay");
        if (c.callStart) {
            display.startTimer();
        } else {
            display.ResetTimer();
        }
        EXPECT_EQ(timer.isRunning, c.runningAfter);
        EXPECT_EQ(TimeManager::start, c.armedAfter);
        EXPECT_EQ(timer.time == 0.0f, c.zeroAfter);
    }
}

TEST(FinishLine, StoresProgressByLevel) {
    struct Case {
        int buildIndex;
        int levelAtBefore;  // -1: absent
        int maxLevelBefore;
        int levelAtAfter;   // -1: absent
        int maxLevelAfter;  // -1: absent
    };
    // At build index 25 both values are overwritten, even downwards: a levelAt of 30 becomes 26
    // and a maxLevel of 30 becomes 25. At index 4 levelAt only rises, so 3 becomes 5 while 5 and 8
    // stay, and maxLevel is not written.
    const std::vector<Case> cases = {
        {25, 30, 30, 26, 25}, {25, -1, -1, 26, 25}, {4, 8, -1, 8, -1},
        {4, -1, -1, 5, -1},   {4, 3, -1, 5, -1},    {4, 5, -1, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("build index " + std::to_string(c.buildIndex) + ", levelAt " +
                     std::to_string(c.levelAtBefore));
        FlowWorld w;
        if (c.levelAtBefore >= 0) w.prefs->SetInt("levelAt", c.levelAtBefore);
        if (c.maxLevelBefore >= 0) w.prefs->SetInt("maxLevel", c.maxLevelBefore);
        Scene& scene = w.engine.ResetToEmptyScene("level", c.buildIndex);
        FinishLevel* finish = scene.CreateObject("FinishLine")->AddComponent<FinishLevel>();
        SceneObject* hero = scene.CreateObject("Hero");
        // The tag is what makes this object count at the line; the next test shows an untagged
        // crate being ignored.
        hero->SetTag("Player");
        w.Frames(1);
        EXPECT_EQ(finish->nextSceneLoad, c.buildIndex + 1);
        // Called directly, so the case needs neither colliders nor a physics step.
        finish->OnEntered(*hero);
        EXPECT_EQ(w.prefs->HasKey("levelAt") ? w.prefs->GetInt("levelAt") : -1, c.levelAtAfter);
        EXPECT_EQ(w.prefs->HasKey("maxLevel") ? w.prefs->GetInt("maxLevel") : -1, c.maxLevelAfter);
    }
}

TEST(FinishLine, FirstPlayerEntryOnlyAndMenuDuringTransitionKeepsTheTime) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    w.On<TimeManager>("StopwatchDisplay").startTimer();
    w.Seconds(3.0);
    LevelTimer& timer = *LevelTimer::levelTime;
    FinishLevel& finish = w.On<FinishLevel>("FinishLine");
    SceneObject& hero = w.Object("Hero");
    SceneObject& other = *w.ActiveScene().CreateObject("Crate");
    finish.OnEntered(other);
    EXPECT_FALSE(finish.HasFinished());
    finish.OnEntered(hero);
    EXPECT_TRUE(finish.HasFinished());
    // Finishing stops the clock but keeps its value, and arms the stopwatch again for the next
    // level.
    EXPECT_FALSE(timer.isRunning);
    EXPECT_TRUE(TimeManager::start);
    const float finalTime = timer.time;
    EXPECT_GT(finalTime, 2.9f);
    // The log count and the time together reveal a repeated finish or reset. Outside a transition
    // resetScene sets the time to 0, so an unchanged time shows that the late menu press had no
    // effect.
    const int stopsBefore = Log::Count("Falseconnected");
    w.Seconds(0.5);
    finish.OnEntered(hero);  // touched again during the transition
    finish.resetScene();     // the menu button during the transition
    EXPECT_EQ(Log::Count("Falseconnected"), stopsBefore);
    EXPECT_EQ(timer.time, finalTime);
    // With the earlier 0.5 s this makes 2.1 s since the first entry, so neither the second touch
    // nor the menu press restarted the countdown.
    w.Seconds(1.6);
    EXPECT_EQ(w.ActiveScene().GetName(), "results");
    EXPECT_EQ(LevelTimer::levelTime->time, finalTime);
    EXPECT_EQ(w.prefs->GetInt("levelAt"), kCourseIndex + 1);
    // Waits long enough for a second transition, to show that the menu request was not carried out
    // later.
    w.Seconds(3.0);
    EXPECT_EQ(w.ActiveScene().GetName(), "results");
}

TEST(FinishLine, MenuButtonRearmsTheStopwatch) {
    FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    w.On<TimeManager>("StopwatchDisplay").startTimer();
    w.Seconds(1.0);
    w.engine.GetClock().SetTimeScale(0.0f);
    w.On<FinishLevel>("FinishLine").resetScene();
    // The menu button restores the scale at once, whereas a restart requested from SceneLoader
    // keeps it at 0 until the new scene loads.
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
    EXPECT_EQ(LevelTimer::levelTime->time, 0.0f);
    EXPECT_TRUE(TimeManager::start);
    w.Seconds(2.1);
    ASSERT_EQ(w.ActiveScene().GetName(), "menu");
    ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
    w.Frames(2);
    // startTimer has an effect only while the stopwatch is armed, so a running timer here shows
    // that the flag survived the trip through the menu.
    w.On<TimeManager>("StopwatchDisplay").startTimer();
    EXPECT_TRUE(LevelTimer::levelTime->isRunning);
}

}  // namespace
}  // namespace velmar
