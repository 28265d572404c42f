/*
 * Drives the menu, the results scene and the loading of levels from progress kept in the prefs. On
 * its first step the component reads that progress into its fields; then the menu sets up its
 * buttons and locks from it, or the results scene records the finished run, lights its stars and
 * reports the best time and achievements. Where the next scene must know a choice, it is stored in
 * the prefs before the load is requested. The sign-in state passes between scenes through
 * LevelTimer, and answers from the game services arrive in callbacks.
 */
#include "game/level_selection.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/run_recorder.hpp"
#include "game/scene_loader.hpp"
#include "game/scroll_snap_rect.hpp"
#include "game/ui_bridge.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {

Ref<LevelSelection> LevelSelection::level;
VELMAR_CLASS_WIDE_FIELD(LevelSelection::level);

namespace {

// Child positions on a level button. The star marks lie between these two: s stars show child s +
// 1, so 1 to 3 stars use children 2 to 4. Reordering a button's children in the scene breaks this.
constexpr int kEmptyMarkChild = 1;
constexpr int kBestTimeChild = 5;

// Scene references may be unset. Both helpers skip a missing object, so a scene needs to hold only
// the parts it uses.
void SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

void SetChildActive(SceneObject& parent, int child, bool active) {
    if (SceneObject* c = parent.GetChild(child)) c->SetActive(active);
}

// A missing timer does not stop the load; there is then just no stopwatch to reset.
void LoadAndResetClock(Engine& engine, int buildIndex) {
    SceneLoader::RequestSceneLoad(engine, buildIndex);
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->ResetStopwatch();
}

}  // namespace

// to_chars writes the shortest text that reads back as the same float, so 30 gives "30 sec" and
// 12.5 gives "12.5 sec". It adds no terminating zero, hence the string built from the end pointer.
std::string TargetTimeText(float seconds) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    if (ec != std::errc()) return "? sec";
    return std::string(buf, end) + " sec";
}

// Splits seconds into whole clock fields, each rounded down: 83.25 gives 1 minute, 23 seconds and
// 25 hundredths. Minutes wrap at 60, so 3725.5 shows 2 minutes, 5 seconds and 50 hundredths,
// without its hour.
std::string BestTimeText(float b) {
    const float minutes = std::fmod(std::floor(b / 60.0f), 60.0f);
    const float seconds = std::floor(std::fmod(b, 60.0f));
    const float hundredths = std::floor((b - std::floor(b)) * 100.0f);
    return "Best Time: " + FormatClock(minutes, seconds, hundredths);
}

// The second number is the level's place in the whole game and does not restart with each world:
// level 8 is "Level 1 - 8", level 9 is "Level 2 - 9".
std::string LevelTitleText(int n) {
    const int world = n <= 8 ? 1 : (n <= 16 ? 2 : 3);
    return "Level " + std::to_string(world) + " - " + std::to_string(n);
}

// The run's outcome and the m_RunRated flag are not among the fields: they are worked out anew on
// each visit to the results scene.
void LevelSelection::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("connectedToGooglePlay", connectedToGooglePlay);
    v.Field("lvlButtons", lvlButtons);
    v.Field("levelPanel", levelPanel);
    v.Field("mainPanel", mainPanel);
    v.Field("levels", levels);
    v.Field("levelAt", levelAt);
    v.Field("maxLevelReached", maxLevelReached);
    v.Field("totalStars", totalStars);
    v.Field("totalStarsText", totalStarsText);
    v.Field("lockingPanels", lockingPanels);
    v.Field("currentLevelText", currentLevelText);
    v.Field("levelTimeText", levelTimeText);
    v.Field("fullStars", fullStars);
    v.Field("twoStars", twoStars);
    v.Field("bestLevelTimeText", bestLevelTimeText);
    v.Field("stars", stars);
    v.Field("currentStars", currentStars);
    v.Field("leaderBoardId", leaderBoardId);
    v.Field("story", story);
    v.Field("character", character);
    v.Field("storyCamera", storyCamera);
    v.Field("floatie", floatie);
}

// Null when the engine has no game services, so callers check the result before using it.
GameServicesClient* LevelSelection::Services() { return GetEngine().GetService<GameServicesClient>(); }

void LevelSelection::OnCreate() {
    level = this;
    if (GameServicesClient* client = Services()) {
        client->SetDebugLogging(true);
        if (GetScene().GetBuildIndex() == kMenuScene) client->Activate();
    }
    if (GetScene().GetBuildIndex() != kMenuScene) {
        // Reads back the answer that ProcessAuthentication left on the timer, so a scene after the
        // menu need not sign in again.
        if (LevelTimer* timer = LevelTimer::levelTime.Get()) connectedToGooglePlay = timer->connected;
        // A level started without the menu (--level) signed in where the menu would have.
        if (GameServicesClient* client = Services(); client && client->IsAuthenticated())
            connectedToGooglePlay = true;
    }
}

void LevelSelection::OnDestroy() {
    // A newer component may have taken over the shared reference in its OnCreate; only the current
    // holder clears it.
    if (level == this) level.Reset();
}

void LevelSelection::OnFirstStep() {
    // Has to come first: the menu and the results both work from the levelAt and maxLevelReached
    // that it fills in.
    EnterAnyScene();
    const int index = GetScene().GetBuildIndex();
    if (index == kMenuScene) EnterMenu();
    if (index == kResultsScene) EnterResults();
}

void LevelSelection::EnterAnyScene() {
    PrefsStore* prefs = FindPrefs(GetEngine());
    if (!prefs) return;
    const StoredProgress stored = ReadProgress(*prefs);
    levelAt = stored.levelAt;
    maxLevelReached = stored.maxLevel;
    currentStars = stored.currentStars;
    // The flag is stored as soon as the story starts, not when it ends, so leaving halfway still
    // counts as shown.
    if (!stored.storyShown) {
        PlayStory();
        Log::Info("displayed story");
        prefs->SetInt(prefkey::kFirstTime, 1);
    }
    // Keeps the highest level reached from falling behind the current one: levelAt 6 with a stored
    // maximum of 4 raises it to 6, while levelAt 3 with a maximum of 9 leaves 9.
    if (maxLevelReached <= levelAt) {
        maxLevelReached = levelAt;
        prefs->SetInt(prefkey::kMaxLevel, levelAt);
    }
}

void LevelSelection::EnterMenu() {
    PrefsStore* prefs = FindPrefs(GetEngine());
    if (!prefs) return;
    const bool open = ReadProgress(*prefs).openLevelPanel;
    LogInToGooglePlay();
    if (SceneObject* panel = levelPanel.Get()) {
        if (open) {
            panel->SetActive(true);
            if (Animator* animator = panel->GetComponent<Animator>()) animator->SetTrigger("open");
            SetActive(mainPanel, false);
        } else {
            panel->SetActive(false);
        }
        // DisplayLevels stores 1 here to ask for the level panel. Setting it back to 0 makes the
        // request count for one visit; without a panel it stays pending.
        prefs->SetInt(prefkey::kOpen, 0);
    }

    const MenuView view = BuildMenuView(*prefs, maxLevelReached);
    // Button i belongs to level i + 1. The size check covers a scene with more buttons than the
    // view has entries.
    for (size_t i = 0; i < lvlButtons.size(); ++i) {
        SceneObject* button = lvlButtons[i].Get();
        if (!button || i >= view.buttons.size()) continue;
        const LevelButtonView& b = view.buttons[i];
        // A locked button gets no stars or time. An unlocked one keeps the interactable state the
        // scene gave it.
        if (!b.unlocked) {
            SetButtonInteractable(button, false);
            continue;
        }
        // Without a star value the marks stay as the scene has them. A value of 0 shows the empty
        // mark; 2 hides it and shows child 3.
        if (b.stars) {
            const int s = *b.stars;
            SetChildActive(*button, kEmptyMarkChild, s == 0);
            if (s > 0) SetChildActive(*button, s + 1, true);
        }
        if (SceneObject* timeText = button->GetChild(kBestTimeChild)) {
            const std::optional<float> best = ReadBestTime(*prefs, static_cast<int>(i) + 1);
            if (best) {
                const ClockFields f = SplitClock(*best);
                SetObjectText(timeText, FormatClock(f.min, f.sec, f.msec));
            }
        }
    }
    // The pager below counts pages from 0 while worlds count from 1, so world 2 opens page 1.
    totalStars = view.totalStars;
    // The level pager opens on the player's world.
    if (ScrollSnapRect* pager = GetScene().FindComponent<ScrollSnapRect>())
        pager->OpenAtPage(MenuStartWorld(view, levelAt) - 1);

    // Each gate on its own: panels before the last cover world 2, the last covers world 3.
    const size_t panels = lockingPanels.size();
    if (view.world2Open && view.totalStars < kWorld3Stars) {
        Log::Info("fetet");
        Log::Info(std::to_string(panels));
    }
    if (view.world3Open) {
        Log::Info("fetet1");
        Log::Info(prefs->HasKey(LevelStarsKey(8)) ? "True" : "False");
        Log::Info(std::to_string(prefs->GetInt(LevelStarsKey(8))));
    } else if (view.world2Open && view.totalStars >= kWorld3Stars) {
        Log::Info("fetet");
        Log::Info(std::to_string(panels));
    }
    // With three panels, the first two follow world 2 and the third follows world 3; a single
    // panel counts as the last. Panels are only ever hidden here, so a closed gate relies on the
    // scene having its panel active.
    for (size_t i = 0; i < panels; ++i) {
        const bool last = i + 1 == panels;
        if (last ? view.world3Open : view.world2Open) SetActive(lockingPanels[i], false);
    }

    SetObjectText(totalStarsText.Get(), std::to_string(totalStars));
    // The menu's own sum replaces the running count, in the field and in the prefs, so a count
    // that had drifted is put right on each visit to the menu.
    currentStars = totalStars;
    prefs->SetInt(prefkey::kCurrentStars, totalStars);
    Log::Info(std::to_string(prefs->GetInt(prefkey::kCurrentStars)));
}

void LevelSelection::EnterResults() {
    Log::Info(std::to_string(kResultsScene));
    PrefsStore* prefs = FindPrefs(GetEngine());
    if (!prefs) return;
    // By now levelAt points one past the finished level's scene: levelAt 5 means level 3, whose
    // scene is build index 4.
    const int n = levelAt - kFirstLevelBuildIndex;
    if (!IsLevel(n)) {
        // After the last level "levelAt" is 26 and N is 24; anything else is no level to rate.
        Log::Info("No finished level to rate (\"levelAt\" is " + std::to_string(levelAt) + ")");
        return;
    }
    LevelTimer* timer = LevelTimer::levelTime.Get();
    // Without a timer the time is NaN, not 0, since 0 would read as the fastest run possible.
    const float runTime = timer ? timer->time : std::nanf("");
    currentStars = ReadCurrentStars(*prefs);
    m_Outcome = RecordRun(*prefs, n, runTime, FindLevelRecord(levels, n), currentStars);
    // Set before CalculateScore runs below, which would otherwise record the same run a second
    // time.
    m_RunRated = true;
    // The run itself beside its best time: its splits, and (its best run) its track and ghost.
    if (RunRecorder* recorder = RunRecorder::Find(GetEngine())) recorder->KeepFinishedRun(GetEngine(), n);

    // This text decides for the whole block: a scene without it shows no times, targets or title.
    if (bestLevelTimeText.Get()) {
        const float b = m_Outcome.bestTime.value_or(runTime);
        if (timer) SetObjectText(levelTimeText.Get(), FormatClock(timer->min, timer->sec, timer->msec));
        SetObjectText(bestLevelTimeText.Get(), BestTimeText(b));
        if (const LevelRecord* r = FindLevelRecord(levels, n)) {
            SetObjectText(fullStars.Get(), TargetTimeText(r->time3stars));
            SetObjectText(twoStars.Get(), TargetTimeText(r->time2stars));
        }
        SetObjectText(currentLevelText.Get(), LevelTitleText(n));
    }
    CalculateScore();
    // A best time goes to the board once per improvement.
    if (m_Outcome.newBest) PushScoreToLeaderboard();
    // Completed worlds are worked out from the prefs, so this comes after RecordRun has been given
    // the run.
    CheckedAchivmentUnlocked();
}

// Shows the rating of the run and takes over its star count. Coming from EnterResults it uses the
// outcome already recorded; called from scene data before that, it records the run itself, once.
void LevelSelection::CalculateScore() {
    const int n = levelAt - kFirstLevelBuildIndex;
    if (!FindLevelRecord(levels, n)) {
        Log::Info(std::to_string(currentStars) + " current stars");
        return;
    }
    if (!m_RunRated) {
        // Called from data outside the results entry: rate the stopwatch's time now.
        PrefsStore* prefs = FindPrefs(GetEngine());
        LevelTimer* timer = LevelTimer::levelTime.Get();
        if (!prefs || !timer || !IsLevel(n)) return;
        m_Outcome = RecordRun(*prefs, n, timer->time, FindLevelRecord(levels, n), currentStars);
        m_RunRated = true;
    }
    // A rating of 2 lights stars[0] and stars[1]. The rest are not switched off, so they must
    // start inactive in the scene.
    for (int i = 0; i < static_cast<int>(stars.size()) && i < m_Outcome.rating; ++i)
        SetActive(stars[static_cast<size_t>(i)], true);
    currentStars = m_Outcome.currentStars;
    Log::Info(std::to_string(currentStars) + " current stars w/ zeed");
}

void LevelSelection::StartLevel() {
    PrefsStore* prefs = FindPrefs(GetEngine());
    // Without prefs the choice is made as if no stars had been earned.
    const int stored = prefs ? ReadCurrentStars(*prefs) : 0;
    const StartTarget target = ChooseStartLevel(maxLevelReached, stored);
    if (target.showLevelPanel) {
        DisplayLevels();
        if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->ResetStopwatch();
        return;
    }
    LoadAndResetClock(GetEngine(), target.buildIndex);
}

void LevelSelection::StartSelectedLevel(std::string_view index) {
    int value = 0;
    const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), value);
    // The whole text must be a number: "12" passes, while "12a" stops early and an empty text, "
    // 12" or a value too large for int fails.
    if (ec != std::errc() || end != index.data() + index.size()) {
        Log::Error("LevelSelection.StartSelectedLevel: \"" + std::string(index) + "\" is no build index");
        return;
    }
    StartSelectedLevelIndex(value);
}

void LevelSelection::StartSelectedLevelIndex(int index) {
    // Index 0 is ignored without an error; other indices that are no level are logged.
    if (index == 0) return;
    if (LevelOfBuildIndex(index) == 0) {
        Log::Error("LevelSelection.StartSelectedLevel: build index " + std::to_string(index) +
                   " is no level");
        return;
    }
    // Stored before the load because the next scene's component reads its levelAt from the prefs.
    // The field of this component stays as it was.
    if (PrefsStore* prefs = FindPrefs(GetEngine())) prefs->SetInt(prefkey::kLevelAt, index);
    LoadAndResetClock(GetEngine(), index);
}

void LevelSelection::RestartLevel() {
    // Goes back to the scene of the level just finished, the one EnterResults rates: levelAt 5
    // reloads build index 4. When that is no level, the player gets the level panel instead.
    const int index = levelAt - 1;
    if (LevelOfBuildIndex(index) == 0) {
        DisplayLevels();
        return;
    }
    LoadAndResetClock(GetEngine(), index);
}

void LevelSelection::DisplayLevels() {
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->ResetStopwatch();
    // The request travels in the prefs because the menu scene's own component acts on it, in
    // EnterMenu.
    if (PrefsStore* prefs = FindPrefs(GetEngine())) prefs->SetInt(prefkey::kOpen, 1);
    SceneLoader::RequestSceneLoad(GetEngine(), kMenuScene);
}

// Swaps the panels of the menu already on screen; unlike DisplayLevels it loads no scene and
// leaves the stopwatch alone.
void LevelSelection::ShowLevelPanel() {
    SetActive(levelPanel, true);
    SetActive(mainPanel, false);
}

void LevelSelection::ShowMainPanel() {
    SetActive(levelPanel, false);
    SetActive(mainPanel, true);
}

void LevelSelection::PlayStory() {
    SetActive(storyCamera, true);
    SetActive(character, false);
    SetActive(floatie, false);
    SetActive(story, true);
}

// The answer may arrive after this returns, so a caller cannot count on connectedToGooglePlay
// right after the call.
void LevelSelection::LogInToGooglePlay() {
    if (connectedToGooglePlay) return;
    GameServicesClient* client = Services();
    if (!client) return;
    // The menu may be gone when the answer comes.
    Ref<LevelSelection> self(this);
    client->Authenticate([self](SignInStatus status) {
        if (LevelSelection* s = self.Get()) s->ProcessAuthentication(status);
    });
}

void LevelSelection::ProcessAuthentication(SignInStatus status) {
    const bool signedIn = status == SignInStatus::Success;
    connectedToGooglePlay = signedIn;
    // Kept on the timer too, where OnCreate looks for it in later scenes. A failed sign-in clears
    // both.
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) timer->connected = signedIn;
    Log::Info(signedIn ? " logged in " : "not logged in ");
}

// A score passes several gates before it is sent: signed in, a stored best time, a known board and
// a recorded run that WhyRunIsNotSent accepts. Failing one of them ends the call without a report.
void LevelSelection::PushScoreToLeaderboard() {
    if (!connectedToGooglePlay) return;
    GameServicesClient* client = Services();
    PrefsStore* prefs = FindPrefs(GetEngine());
    if (!client || !prefs) return;
    const int n = levelAt - kFirstLevelBuildIndex;
    Log::Info(std::to_string(n) + " level at");
    // Only a real stored best time is a score: an absent one would be 0 ms, the best possible.
    const std::optional<float> best = IsLevel(n) ? ReadBestTime(*prefs, n) : std::nullopt;
    // Empty both when no best time is stored and when ScoreMilliseconds gives no score for it.
    const std::optional<int64_t> ms = best ? ScoreMilliseconds(*best) : std::nullopt;
    if (!ms) {
        Log::Info("No best time to submit");
        return;
    }
    Log::Info(std::to_string(*ms) + " milliseconds");
    // Boards are listed from level 1 at entry 0. The id stays in the field, so ShowLeaderBoard
    // then opens this level's board.
    if (IsLevel(n)) leaderBoardId = std::string(GPGSIds::leaderboard_level[static_cast<size_t>(n - 1)]);
    Log::Info(leaderBoardId + " id");
    if (GPGSIds::LevelOfBoard(leaderBoardId) == 0) return;
    // A time goes to the board with the input track of the run that made it, which the board checks.
    RunRecorder* recorder = RunRecorder::Find(GetEngine());
    // An empty reason also means that recorder is not null, since a null one yields "no recorded
    // run of this level". The code below relies on this when it dereferences recorder.
    const std::string unsent = WhyRunIsNotSent(recorder, n, *best);
    if (!unsent.empty()) {
        Log::Info("Not sent to the leaderboard: " + unsent);
        if (recorder) recorder->SetBoardOutcome("Not sent to the leaderboard: " + unsent);
        return;
    }
    Ref<LevelSelection> self(this);
    client->ReportScore(
        {*ms, leaderBoardId, recorder->GetAttemptTrack()}, [self, recorder](const ScoreResult& result) {
            if (!result.stored) Log::Info("The leaderboard refused the run: " + result.reason);
            // The recorder is the engine's, as is the client that calls back.
            recorder->SetBoardOutcome(result.stored ? "Checked and put on the leaderboard"
                                                    : "Leaderboard refused it: " + result.reason);
            if (LevelSelection* s = self.Get()) s->LeaderBoardUpdate(result.stored);
        });
}

// Gives the first reason that applies, or an empty string when the run may be sent. The first
// check must stay first, as the later ones read the attempt.
std::string LevelSelection::WhyRunIsNotSent(const RunRecorder* recorder, int level, float bestTime) {
    const LevelAttempt* attempt = recorder ? recorder->GetAttempt() : nullptr;
    if (!attempt || !attempt->Finished() || attempt->level != level) return "no recorded run of this level";
    if (attempt->continued) return "a run continued after a death cannot be checked from its start";
    if (attempt->Assisted())
        return "assisted runs (game speed " + std::to_string(attempt->GameSpeedPercent()) +
               " %) are not sent";
    // Compared exactly, so the stored best must read back as the very same float. A run of 42
    // seconds against a best of 40.5 stops here, because its track would not produce that time.
    if (attempt->time != bestTime) return "the best time is not this run's";
    return {};
}

void LevelSelection::LeaderBoardUpdate(bool success) {
    Log::Info(success ? "Updated LeaderBoard" : "Unable to update LeaderBoard");
}

void LevelSelection::CheckedAchivmentUnlocked() {
    GameServicesClient* client = Services();
    PrefsStore* prefs = FindPrefs(GetEngine());
    if (!client || !prefs) return;
    // Reports each completed world on every call, with no note of earlier reports. The same index
    // picks the achievement id, so both arrays must keep the same world order.
    const std::array<bool, kWorldCount> done = CompletedWorlds(*prefs);
    for (size_t w = 0; w < done.size(); ++w) {
        if (!done[w]) continue;
        // The log line needs nothing of this component, so the callback holds nothing of it.
        client->ReportProgress(GPGSIds::world_achievement[w], 100.0, [](bool success) {
            Log::Info(success ? "Updated achivment" : "Unable to update achivment");
        });
    }
}

// The display is requested at once, without waiting for the sign-in answer.
void LevelSelection::ShowAchivment() {
    if (!connectedToGooglePlay) LogInToGooglePlay();
    if (GameServicesClient* client = Services()) client->ShowAchievementsUI();
}

void LevelSelection::ShowLeaderBoard() {
    if (!connectedToGooglePlay) LogInToGooglePlay();
    // The id is the one from scene data until PushScoreToLeaderboard has set another.
    if (GameServicesClient* client = Services()) client->ShowLeaderboardUI(leaderBoardId);
}

VELMAR_REGISTER_COMPONENT(LevelSelection);
// Registered methods can be called from scene data. StartSelectedLevelIndex is not among them:
// data passes the build index as text through StartSelectedLevel.
VELMAR_REGISTER_METHOD(LevelSelection, StartLevel);
VELMAR_REGISTER_METHOD(LevelSelection, StartSelectedLevel);
VELMAR_REGISTER_METHOD(LevelSelection, RestartLevel);
VELMAR_REGISTER_METHOD(LevelSelection, DisplayLevels);
VELMAR_REGISTER_METHOD(LevelSelection, PlayStory);
VELMAR_REGISTER_METHOD(LevelSelection, CalculateScore);
VELMAR_REGISTER_METHOD(LevelSelection, ShowLevelPanel);
VELMAR_REGISTER_METHOD(LevelSelection, ShowMainPanel);
VELMAR_REGISTER_METHOD(LevelSelection, LogInToGooglePlay);
VELMAR_REGISTER_METHOD(LevelSelection, PushScoreToLeaderboard);
VELMAR_REGISTER_METHOD(LevelSelection, CheckedAchivmentUnlocked);
VELMAR_REGISTER_METHOD(LevelSelection, ShowAchivment);
VELMAR_REGISTER_METHOD(LevelSelection, ShowLeaderBoard);

}  // namespace velmar
