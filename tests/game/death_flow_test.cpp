/*
 * Drives a small course through death, continue, restart and finish, and checks that the clock,
 * the world's angle, the hero's controls and the continue panel agree at each stage. Most tests
 * place the hero on a trigger or call its handler directly, let game time pass, then read the
 * state through singletons and the log. A checkpoint stores position, clock and turn angle; a
 * death pauses the game under the panel; continuing, usually after an advert, restores what was
 * stored, while a restart reloads the level. The waits matter, since adverts, turns and scene
 * changes take time to complete.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "flow_fixture.hpp"
#include "game/finish_level.hpp"
#include "game/flow_report.hpp"
#include "game/hero_parts.hpp"
#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"
#include "game/rewarded_ads.hpp"
#include "level/world_turner.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

using test::FlowWorld;
using test::kCourseIndex;

// Where the course's markers are in the world before and after its corner turns the world by -90 degrees.
const Vec3 kCheckpoint1{20, 1, 0};
const Vec3 kTurnTrigger{38, 1, 0};
// The same marker the hero meets at the second checkpoint, given in turned coordinates; the
// respawn point then stands one unit above it, at (50, 2, 0).
const Vec3 kCheckpoint2AfterTurn{50, 1, 0};
const Vec3 kNeedleAfterTurn{60, 0.5f, 0};
// Low enough to count as a fall, which brings up the continue panel without the delay a needle
// death has.
const Vec3 kBelowTheLevel{30, -10, 0};

// Loads the course afresh for each test. The helpers look objects up on each call instead of
// keeping them, because a restart destroys the hero and the rest of the scene.
class DeathFlow : public ::testing::Test {
protected:
    // The advert settings go in before the level loads, so a derived fixture can decide how the
    // very first advert load ends.
    explicit DeathFlow(LocalAdvertSettings ads = {}) : w(std::move(ads)) {}

    void SetUp() override {
        ASSERT_TRUE(w.engine.LoadScene(kCourseIndex));
        w.Frames(2);
        // An error logged while loading fails the set-up, and the test body is then not run.
        for (const LogLine& line : Log::Lines()) ASSERT_NE(line.level, LogLevel::Error) << line.text;
    }

    SceneObject& Hero() { return w.Object("Hero"); }
    CharacterControllerBase& Controller() { return *Hero().GetComponent<CharacterControllerBase>(); }
    // Places the hero; the physics step reports the triggers it now overlaps.
    void Put(Vec3 p, double settle = 0.1) {
        Controller().SetPosition(p);
        w.Seconds(settle);
    }
    // Frames until the condition holds; false if it did not within the time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        // The limit is counted in frames at 60 a second, so 3.0 allows 180. Counting frames
        // instead of game time lets the wait go on while the game is paused, as it is under an
        // advert.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0); ++i) {
            if (done()) return true;
            w.Frames(1);
        }
        // The last frame may be the one that fulfils the condition, so it is asked once more.
        return done();
    }
    LevelTimer& Timer() { return *LevelTimer::levelTime; }
    RespawnPlayer& Respawn() { return *RespawnPlayer::respawn; }
    float TurnAngle() { return WorldTurner::worldTurner->GetAxisAngle(); }
    bool PanelShown() { return Respawn().IsContinuePanelShown(); }
    float TimeScale() { return w.engine.GetClock().GetTimeScale(); }
    Button& ContinueButton() { return w.On<Button>("ContinueButton"); }

    // Leaves the hero past the corner with checkpoint 1 stored. The stopwatch is started by hand
    // because no input is held, and the second that follows gives the checkpoint a clock above
    // zero. The checkpoint has to come before the corner so that it stores angle 0, and 0.8 s is
    // enough for the turn to end.
    void TakeCheckpoint1ThenCorner() {
        TimeManager::instance->startTimer();
        w.Seconds(1.0);
        Put(kCheckpoint1);
        Put(kTurnTrigger, 0.8);
    }

    FlowWorld w;
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The whole run on the pad: start, checkpoint, corner, checkpoint, the needle, continue after an advert,
// a jump over the needle, the finish and the results scene.
TEST_F(DeathFlow, PlayedRunCheckpointDeathContinueAfterAdvertThenFinish) {
    EXPECT_TRUE(Log::Contains("rewardedLoaded bla balFalse"));  // the advert takes 0.5 s to load
    w.Seconds(0.5);
    EXPECT_FALSE(Timer().isRunning);  // no input yet: not started
    // Right stays held for the rest of the test, so the hero runs by himself and sets off again
    // after the respawn.
    w.pad->SetAxis("Horizontal", 1.0f);
    ASSERT_TRUE(RunUntil([&] { return Timer().isRunning; }, 0.2));
    // The flag is true while the stopwatch waits for the first input and drops once it runs; the
    // continue below raises it again.
    EXPECT_FALSE(TimeManager::start);

    ASSERT_TRUE(RunUntil([&] { return w.Object("RespawnPoint").GetPosition().x == 20.0f; }, 3.0));
    const float checkpoint1Time = Respawn().currentTime;
    EXPECT_GT(checkpoint1Time, 0.5f);
    ASSERT_TRUE(RunUntil([&] { return WorldTurner::worldTurner->IsRotating(); }, 3.0));
    EXPECT_TRUE(Controller().IsMovementLocked());
    ASSERT_TRUE(RunUntil([&] { return !WorldTurner::worldTurner->IsRotating(); }, 1.0));
    // The turn of -90 degrees reads as 270, since the angle is kept as a positive turn.
    EXPECT_NEAR(TurnAngle(), 270.0f, 0.01f);
    EXPECT_EQ(Hero().GetPosition().z, 0.0f);
    EXPECT_FALSE(Controller().IsMovementLocked());

    // Checkpoint 2 has been through the turn, so its x is compared with a margin, unlike the exact
    // 20 of checkpoint 1.
    ASSERT_TRUE(RunUntil([&] { return w.Object("RespawnPoint").GetPosition().x > 49.0f; }, 3.0));
    ExpectNear(w.Object("RespawnPoint").GetPosition(), Vec3(50, 2, 0));
    EXPECT_NEAR(SpawnerManager::spawnerManager->angle, 270.0f, 0.01f);
    const float checkpointTime = Respawn().currentTime;
    EXPECT_GT(checkpointTime, checkpoint1Time + 1.0f);

    ASSERT_TRUE(RunUntil([&] { return Log::Contains("Death triggered by: Needle"); }, 3.0));
    // A needle death takes effect in two stages: control, capsule and stopwatch go off at once,
    // and the panel with its pause follows within the next second.
    EXPECT_FALSE(IsHeroControlEnabled(Hero()));
    EXPECT_FALSE(IsHeroCapsuleEnabled(Hero()));
    EXPECT_FALSE(Timer().isRunning);
    EXPECT_FALSE(PanelShown());
    w.Seconds(1.0);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(TimeScale(), 0.0f);
    const float deathTime = Timer().time;
    EXPECT_GT(deathTime, checkpointTime);

    ASSERT_TRUE(ContinueButton().IsInteractable());
    ASSERT_TRUE(w.driver.ClickButton("ContinueButton"));
    w.Seconds(1.0);
    EXPECT_TRUE(w.ads->IsPanelShown());
    EXPECT_EQ(TimeScale(), 0.0f);  // the advert plays over the paused game
    EXPECT_EQ(Timer().time, deathTime);
    // With the second already waited, the advert has up to 5.5 s to play and close. The panel goes
    // and the game resumes only after it closes.
    ASSERT_TRUE(RunUntil([&] { return Log::Contains("Ad is closed."); }, 4.5));
    EXPECT_TRUE(Log::Contains("Ad has rewarded user."));
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(TimeScale(), 1.0f);
    // The clock goes back to exactly the value stored at the checkpoint, so the time between
    // checkpoint and death is not charged.
    EXPECT_EQ(Timer().time, checkpointTime);
    EXPECT_TRUE(TimeManager::start);
    EXPECT_NEAR(TurnAngle(), 270.0f, 0.01f);
    // The capsule comes back only at the respawn point, away from the needle.
    EXPECT_FALSE(IsHeroCapsuleEnabled(Hero()));
    ASSERT_TRUE(RunUntil([&] { return Log::Contains("Last debugggggggggg (50.00, 2.00, 0.00)"); }, 0.2));
    // The margin is half a unit because right is still held and the hero may already have moved on
    // from the point.
    EXPECT_NEAR(Hero().GetPosition().x, 50.0f, 0.5f);
    EXPECT_TRUE(IsHeroControlEnabled(Hero()));
    EXPECT_TRUE(IsHeroCapsuleEnabled(Hero()));
    // Still holding right: the stopwatch starts again from the checkpoint's clock.
    ASSERT_TRUE(RunUntil([&] { return Timer().isRunning; }, 0.2));

    // Taking off at 54 leaves six units to the needle at 60, enough for the jump to clear it.
    ASSERT_TRUE(RunUntil([&] { return Hero().GetPosition().x >= 54.0f; }, 2.0));
    w.pad->Press("Jump");
    ASSERT_TRUE(RunUntil([&] { return w.On<FinishLevel>("FinishLine").HasFinished(); }, 4.0));
    EXPECT_EQ(Log::Count("Death triggered by: Needle"), 1);
    const float finishTime = Timer().time;
    EXPECT_GT(finishTime, checkpointTime);
    EXPECT_FALSE(Timer().isRunning);
    w.Seconds(2.1);
    ASSERT_EQ(w.ActiveScene().GetName(), "results");
    EXPECT_EQ(TimeScale(), 1.0f);
    // The finish time has to survive the change of scene, because it is read here with the results
    // scene active.
    EXPECT_EQ(LevelTimer::levelTime->time, finishTime);
    EXPECT_EQ(w.prefs->GetInt("levelAt"), kCourseIndex + 1);
}

TEST_F(DeathFlow, HeroWithCollisionsOffIsNotKilled) {
    ControlledCollider& collider = *Hero().GetComponent<ControlledCollider>();
    collider.ToggleCollisionsActive();  // as a scripted move does
    // The handler is called directly, so the outcome depends on the collision switch alone and not
    // on where the hero stands.
    w.On<DeathTrigger>("Needle").OnEntered(Hero());
    EXPECT_TRUE(IsHeroControlEnabled(Hero()));
    EXPECT_TRUE(IsHeroCapsuleEnabled(Hero()));
    collider.ToggleCollisionsActive();  // the move ends
    // Longer than the second within which a needle death shows its panel, so a delayed death would
    // be caught too.
    w.Seconds(1.5);
    EXPECT_FALSE(Log::Contains("Death triggered by: Needle"));
    EXPECT_TRUE(IsHeroControlEnabled(Hero()));
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(DeathFlow, OnlyTheHeroDies) {
    SceneObject& crate = *w.ActiveScene().CreateObject("Crate");
    w.On<DeathTrigger>("Needle").OnEntered(crate);
    w.Seconds(1.5);
    EXPECT_FALSE(Log::Contains("Death triggered by: Needle"));
    EXPECT_FALSE(PanelShown());
}

TEST_F(DeathFlow, FallThenRestartStartsTheLevelAfresh) {
    TakeCheckpoint1ThenCorner();
    // Held across the restart to prove that the old hero is destroyed, not moved back to the
    // start.
    Ref<SceneObject> oldHero(&Hero());
    // The short settle time leaves no room for a delayed panel: a fall must show it at once.
    Put(kBelowTheLevel, 0.05);
    EXPECT_TRUE(Log::Contains("honn"));
    EXPECT_TRUE(PanelShown());  // at once, no death animation
    EXPECT_EQ(TimeScale(), 0.0f);
    ASSERT_TRUE(w.driver.ClickButton("RestartButton"));
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Timer().time, 0.0f);
    EXPECT_TRUE(TimeManager::start);
    w.Seconds(1.0);
    EXPECT_EQ(TimeScale(), 0.0f);  // still paused under the transition
    // A second click during the transition is refused, so one restart cannot start another.
    EXPECT_FALSE(w.driver.ClickButton("RestartButton"));
    // Together with the second above this makes 2.1 s, past the end of the transition. The
    // transition moves on although the time scale is 0.
    w.Seconds(1.1);
    EXPECT_TRUE(oldHero.IsMissing());
    EXPECT_TRUE(Log::Contains("rewardedLoaded bla bla True"));  // the new level's continue button is live
    EXPECT_TRUE(w.On<AdHelper>("ContinueCanvas").IsContinueAvailable());
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_NEAR(Hero().GetPosition().x, 0.0f, 1e-3f);
    EXPECT_EQ(TurnAngle(), 0.0f);
    // Reloading must not leave the old level's timer beside the new one.
    EXPECT_EQ(w.ActiveScene().FindComponents<LevelTimer>(true).size(), 1u);
    EXPECT_EQ(Timer().time, 0.0f);
}

// Closing the advert early earns no reward, yet the hero continues all the same: the close event
// is what brings him back, not the reward.
TEST_F(DeathFlow, AdvertClosedEarlyStillContinues) {
    TakeCheckpoint1ThenCorner();
    Put(kBelowTheLevel, 0.05);
    ASSERT_TRUE(w.driver.ClickButton("ContinueButton"));
    w.Seconds(1.0);
    ASSERT_TRUE(w.driver.ClickButton("AdvertCloseButton"));
    w.Seconds(0.2);
    EXPECT_FALSE(Log::Contains("Ad has rewarded user."));
    EXPECT_TRUE(Log::Contains("Ad is closed."));
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Log::Contains("Last debugggggggggg (20.00, 2.00, 0.00)"));
    EXPECT_NEAR(Hero().GetPosition().x, 20.0f, 1e-3f);
    EXPECT_EQ(TurnAngle(), 0.0f);  // checkpoint 1 was taken before the corner
    // The next advert loads for the next death.
    w.Seconds(0.6);
    EXPECT_EQ(RewardedAds::instance->GetAdState(), AdState::Loaded);
}

TEST_F(DeathFlow, AdvertClosedWithoutADeathDoesNotRewindTheClock) {
    TimeManager::instance->startTimer();
    w.Seconds(2.0);
    // Shows the advert straight from the timer, with no death and so no panel.
    LevelTimer::levelTime->ShowReward();
    w.Seconds(5.2);
    EXPECT_TRUE(Log::Contains("Ad is closed."));
    EXPECT_TRUE(Log::Contains("Advert closed with no continue panel shown: nothing to continue"));
    EXPECT_TRUE(Timer().isRunning);
    // 2.0 s before the advert and 5.2 s during it make 7.2 s, so a clock above 7 was neither
    // paused nor set back.
    EXPECT_GT(Timer().time, 7.0f);
}

TEST_F(DeathFlow, DeathDuringATurnContinuesAtTheCheckpointAngle) {
    TimeManager::instance->startTimer();
    w.Seconds(1.0);
    Put(kCheckpoint1);
    // Only 0.2 s, so that the turn is still under way when the fall is reported.
    Put(kTurnTrigger, 0.2);
    ASSERT_TRUE(WorldTurner::worldTurner->IsRotating());
    Respawn().OnEntered(Hero());  // falls out mid-turn: paused with the turn half done
    EXPECT_EQ(TimeScale(), 0.0f);
    const float midAngle = TurnAngle();
    // The turn runs from 0, read as 360, down to 270. An angle strictly between 271 and 359 shows
    // that it had begun and had not ended.
    EXPECT_GT(midAngle, 271.0f);
    EXPECT_LT(midAngle, 359.0f);
    ASSERT_TRUE(w.driver.ClickButton("ContinueButton"));
    w.Seconds(5.3);
    EXPECT_FALSE(WorldTurner::worldTurner->IsRotating());
    EXPECT_FALSE(Hero().GetComponent<CharacterControllerBase>()->IsMovementLocked());
    // Another second of running time would let an abandoned turn finish; the angle must stay at
    // the checkpoint's 0 instead of drifting on to 270.
    w.Seconds(1.0);
    EXPECT_EQ(TurnAngle(), 0.0f);
    EXPECT_TRUE(Log::Contains("Last debugggggggggg (20.00, 2.00, 0.00)"));
    EXPECT_NEAR(Hero().GetPosition().x, 20.0f, 1e-3f);
}

TEST_F(DeathFlow, CheckpointInsideATurnRecordsTheAngleTheTurnEndsAt) {
    Put(kTurnTrigger, 0.1);
    ASSERT_TRUE(WorldTurner::worldTurner->IsRotating());
    // Called directly, since the hero is at the corner and not at the second checkpoint.
    w.On<spawners>("Checkpoint2").OnEntered(Hero());
    w.Seconds(0.2);
    EXPECT_EQ(SpawnerManager::spawnerManager->angle, 0.0f);  // waits for the turn
    // 0.8 s after the hero was placed the turn is over, and the checkpoint stores the final 270.
    // An angle taken midway would put the world askew on a later continue.
    w.Seconds(0.5);
    EXPECT_NEAR(SpawnerManager::spawnerManager->angle, 270.0f, 0.01f);
    EXPECT_NEAR(w.On<spawners>("Checkpoint2").anglee, 270.0f, 0.01f);
}

// The same course with adverts that fail to load, to show what the panel offers without one.
class DeathFlowNoAdverts : public DeathFlow {
protected:
    DeathFlowNoAdverts() : DeathFlow(Settings()) {}
    // Static because it runs while the base class's argument is being built, before there is an
    // object to call a member on.
    static LocalAdvertSettings Settings() {
        LocalAdvertSettings s;
        s.fill = LocalAdFill::LoadFailure;
        return s;
    }
};

TEST_F(DeathFlowNoAdverts, NoContinueButRestartWorks) {
    TakeCheckpoint1ThenCorner();
    EXPECT_TRUE(Log::Contains("Ad failed to load."));
    Put(kBelowTheLevel, 0.05);
    ASSERT_TRUE(PanelShown());
    // The first load came with the level and failed; the second belongs to the panel.
    EXPECT_EQ(w.ads->GetLoadsStarted(), 2);  // the panel asked for a new load
    w.Seconds(1.0);
    EXPECT_FALSE(ContinueButton().IsInteractable());
    EXPECT_FALSE(w.On<AdHelper>("ContinueCanvas").IsContinueAvailable());
    EXPECT_FALSE(w.driver.ClickButton("ContinueButton"));
    w.On<AdHelper>("ContinueCanvas").ShowRewarded();  // bound in data, called anyway: nothing happens
    // Longer than a whole advert takes in the other tests, so one that had started would have
    // closed and continued the game by now.
    w.Seconds(6.0);
    EXPECT_FALSE(w.ads->IsPanelShown());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(TimeScale(), 0.0f);
    ASSERT_TRUE(w.driver.ClickButton("RestartButton"));
    w.Seconds(2.1);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_NEAR(Hero().GetPosition().x, 0.0f, 1e-3f);
}

TEST_F(DeathFlowNoAdverts, PanelRetriesTheLoadAndEnablesContinueWhenItArrives) {
    TakeCheckpoint1ThenCorner();
    // Changed only after the level's own load has failed, so nothing but the panel's retry can
    // make the button live. That load takes about half a second: the button is still dead at 0.05
    // s and live 0.6 s later.
    w.ads->Settings().fill = LocalAdFill::Fill;
    Put(kBelowTheLevel, 0.05);
    EXPECT_FALSE(ContinueButton().IsInteractable());
    w.Seconds(0.6);
    EXPECT_TRUE(ContinueButton().IsInteractable());
    ASSERT_TRUE(w.driver.ClickButton("ContinueButton"));
    w.Seconds(5.2);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_TRUE(Log::Contains("Last debugggggggggg (20.00, 2.00, 0.00)"));
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(FlowReport, CountsDeathsAndEndsTheRunAtTheResults) {
    test::FlowWorld w;
    // The service is registered under its base type, but the object made here is a
    // FlowRunReporter, which is what makes the cast down valid.
    auto& reporter =
        static_cast<FlowRunReporter&>(w.engine.AddService<RunReporter>(std::make_unique<FlowRunReporter>()));
    ASSERT_TRUE(w.engine.LoadScene(test::kCourseIndex));
    w.Frames(2);
    SceneObject& hero = w.Object("Hero");
    auto* controller = hero.GetComponent<CharacterControllerBase>();
    // Two rounds show that each death counts once and that continuing clears the dead state
    // without resetting the count.
    for (int death = 1; death <= 2; ++death) {
        controller->SetPosition({30, -10, 0});
        w.Seconds(0.1);
        EXPECT_TRUE(reporter.IsDead());
        EXPECT_EQ(reporter.GetDeaths(), death);
        // Continues without going through the button or an advert.
        RespawnPlayer::respawn->ContinueOnSpwanPoint();
        w.Seconds(0.2);
        EXPECT_FALSE(reporter.IsDead());
    }
    w.On<FinishLevel>("FinishLine").OnEntered(hero);
    w.Frames(1);
    EXPECT_TRUE(reporter.HasFinished());
    // Crossing the line finishes the level, but the run is over only about two seconds later, once
    // the results are reached.
    EXPECT_FALSE(reporter.RunIsOver());
    w.Seconds(2.1);
    EXPECT_TRUE(reporter.RunIsOver());
    RunReport report;
    reporter.Fill(report);
    EXPECT_EQ(report.deaths, 2);
    EXPECT_EQ(report.finished, true);
    EXPECT_EQ(report.dead, false);
    ASSERT_TRUE(report.levelTime.has_value());
    EXPECT_GE(reporter.GetHeroReporter().GetHashedSteps(), 100u);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// A level holding nothing but the respawn component: each unset reference gets its own log message
// naming the object, and calling continue leaves the game running at normal speed.
TEST(RespawnSetUp, MissingReferencesAreReportedAtTheStart) {
    test::FlowWorld w;
    Scene& scene = w.engine.ResetToEmptyScene("bare level", 2);
    scene.CreateObject("FallVolume")->AddComponent<RespawnPlayer>();
    w.Frames(1);
    EXPECT_TRUE(Log::Contains("RespawnPlayer on \"FallVolume\": Player is not set"));
    EXPECT_TRUE(Log::Contains("RespawnPlayer on \"FallVolume\": continuePanel is not set"));
    EXPECT_TRUE(Log::Contains("RespawnPlayer on \"FallVolume\": currentSpawnpoint is not set"));
    // Continue and restart still do nothing harmful.
    RespawnPlayer::respawn->ContinueOnSpwanPoint();
    w.Seconds(0.1);
    EXPECT_EQ(w.engine.GetClock().GetTimeScale(), 1.0f);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// With no checkpoint taken, continuing falls back to the start at (0, 1, 0), angle 0 and clock 0.
TEST(DeathBeforeACheckpoint, ContinuesAtTheLevelStartWithTheClockAtZero) {
    test::FlowWorld w;
    ASSERT_TRUE(w.engine.LoadScene(test::kCourseIndex));
    w.Frames(2);
    TimeManager::instance->startTimer();
    w.Seconds(1.5);
    auto* controller = w.Object("Hero").GetComponent<CharacterControllerBase>();
    controller->SetPosition({30, -10, 0});
    w.Seconds(0.1);
    ASSERT_TRUE(RespawnPlayer::respawn->IsContinuePanelShown());
    EXPECT_GT(LevelTimer::levelTime->time, 1.4f);
    RespawnPlayer::respawn->ContinueOnSpwanPoint();
    w.Seconds(0.1);
    EXPECT_TRUE(Log::Contains("Last debugggggggggg (0.00, 1.00, 0.00)"));
    EXPECT_NEAR(w.Object("Hero").GetPosition().x, 0.0f, 1e-3f);
    // Exactly zero although 0.1 s has passed: with no input held, the stopwatch has not started
    // again.
    EXPECT_EQ(LevelTimer::levelTime->time, 0.0f);
    EXPECT_EQ(WorldTurner::worldTurner->GetAxisAngle(), 0.0f);
}

}  // namespace
}  // namespace velmar
