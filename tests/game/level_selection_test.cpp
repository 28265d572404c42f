// The menu and results scenes as the player meets them: the generated scene files loaded headless with an
// in-memory store and the local game-services backend.
#include "game/level_selection.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "game/assist_settings.hpp"
#include "game/board_screen.hpp"
#include "game/game_prefs.hpp"
#include "game/game_settings.hpp"
#include "game/level_timer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/services/local_game_services.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_text.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        auto store = std::make_unique<MemoryPrefsStore>();
        prefs = store.get();
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
        engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        LocalGameServicesSettings settings;
        settings.profileName = "Tester";
        auto client = std::make_unique<LocalGameServices>(std::filesystem::path(),
                                                          MakeGameServicesCatalogue(), settings);
        services = client.get();
        engine.AddService<GameServicesClient>(std::move(client));
        const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
        engine.SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}});
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    }
    SceneObject& Object(std::string_view name) {
        SceneObject* o = engine.GetActiveScene().FindObject(name);
        // A missing object ends the test with its name in the message, where a null would crash at
        // the first use.
        if (!o) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    std::string TextOf(std::string_view name) {
        return Object(name).GetComponentInChildren<UiText>(true)->GetText();
    }
    // The level panel may be closed: read the button's own flag.
    bool Interactable(std::string_view name) { return Object(name).GetComponent<Button>()->m_Interactable; }

    // The results scene after a finish in `seconds`, with "levelAt" as the finish leaves it.
    void FinishRun(int levelAt, float seconds, bool signedIn) {
        // The key must be in place before the scene loads. It runs two ahead of the level being
        // rated: 3 rates level 1, 10 rates level 8, and 2 leaves no level to rate.
        prefs->SetInt("levelAt", levelAt);
        // A fatal assertion in a helper returns from the helper only, so the calling test goes on
        // and may report further failures after this one.
        ASSERT_TRUE(engine.LoadScene(1));
        LevelTimer* timer = engine.GetActiveScene().FindComponent<LevelTimer>();
        ASSERT_NE(timer, nullptr);
        // The time goes in after the load, which creates the timer, and before the first frames,
        // in which the scene gets to work with it.
        timer->SetClock(seconds);
        // As the level's stopwatch carries it across scenes.
        timer->connected = signedIn;
        engine.GetActiveScene().FindComponent<LevelSelection>()->connectedToGooglePlay = signedIn;
        // A test that finishes several runs signs in once, since later calls find the client
        // already authenticated.
        if (signedIn && !services->IsAuthenticated()) services->Authenticate(nullptr);
        Frames(3);
    }

    Engine engine;
    MemoryPrefsStore* prefs = nullptr;
    LocalGameServices* services = nullptr;
};

TEST_F(MenuWorld, AFreshStoreOpensLevelOneOnlyAndPlaysTheStoryOnce) {
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(2);
    EXPECT_TRUE(Log::Contains("displayed story"));
    // The key written here is what keeps the story from playing again at the second load below.
    EXPECT_EQ(prefs->GetInt("firstTime"), 1);
    EXPECT_TRUE(Object("StoryRig").IsActiveSelf());
    EXPECT_FALSE(Object("MenuHero").IsActiveSelf());
    EXPECT_TRUE(Interactable("Level1"));
    // The number is streamed into the message because a failure inside the loop would otherwise
    // not tell which button was open.
    for (int n = 2; n <= 24; ++n) EXPECT_FALSE(Interactable("Level" + std::to_string(n))) << n;
    EXPECT_EQ(TextOf("StarTotal"), "0");
    EXPECT_TRUE(Object("LockWorld2").IsActiveSelf());
    EXPECT_TRUE(Object("LockWorld3").IsActiveSelf());

    // The story's events end it: the rig goes, the menu's hero comes back.
    Frames(60 * 7);
    EXPECT_FALSE(Object("StoryRig").IsActiveSelf());
    EXPECT_TRUE(Object("MenuHero").IsActiveSelf());
    EXPECT_FALSE(Object("StoryCamera").IsActiveSelf());

    // Without this the line logged by the first load would still be found, and the check after the
    // second load would fail.
    Log::Clear();
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(2);
    EXPECT_FALSE(Log::Contains("displayed story"));
    EXPECT_FALSE(Object("StoryRig").IsActiveSelf());
}

TEST_F(MenuWorld, ResultsRateTheRunKeepTheBestAndSubmitOncePerImprovement) {
    prefs->SetInt("firstTime", 1);
    FinishRun(3, 24.0f, true);
    EXPECT_EQ(TextOf("RunTime"), "00:24:00");
    EXPECT_EQ(TextOf("BestTime"), "Best Time: 00:24:00");
    EXPECT_EQ(TextOf("Target3"), "45 sec");
    EXPECT_EQ(TextOf("Target2"), "60 sec");
    EXPECT_EQ(TextOf("LevelTitle"), "Level 1 - 1");
    for (const char* star : {"Star1", "Star2", "Star3"}) EXPECT_TRUE(Object(star).IsActiveSelf()) << star;
    EXPECT_EQ(prefs->GetInt("levelstars1"), 3);
    EXPECT_EQ(prefs->GetFloat("Leveltime1"), 24.0f);
    EXPECT_EQ(prefs->GetInt("currentStars"), 3);
    EXPECT_TRUE(Log::Contains("24000 milliseconds"));
    // A time goes to the board only with the recorded run that made it (the verified-board tests send one):
    // this one was set on the clock, so nothing is sent.
    EXPECT_TRUE(Log::Contains("Not sent to the leaderboard: no recorded run of this level"));
    EXPECT_TRUE(services->GetLeaderboard(GPGSIds::leaderboard_level[0], 10).empty());
    EXPECT_EQ(services->GetScoresReported(), 0);

    // A worse replay: one star shown, nothing stored lower, nothing submitted, no stars added.
    FinishRun(3, 70.0f, true);
    EXPECT_TRUE(Object("Star1").IsActiveSelf());
    EXPECT_FALSE(Object("Star2").IsActiveSelf());
    EXPECT_EQ(TextOf("BestTime"), "Best Time: 00:24:00");
    EXPECT_EQ(prefs->GetInt("levelstars1"), 3);
    EXPECT_EQ(prefs->GetFloat("Leveltime1"), 24.0f);
    EXPECT_EQ(prefs->GetInt("currentStars"), 3);
    EXPECT_FALSE(Log::Contains("40000 milliseconds"));

    // A better one is offered again.
    FinishRun(3, 21.5f, true);
    EXPECT_TRUE(Log::Contains("21500 milliseconds"));
    EXPECT_EQ(services->GetScoresReported(), 0);

    // The menu then opens level 2 and counts the stars.
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(2);
    EXPECT_TRUE(Interactable("Level2"));
    EXPECT_FALSE(Interactable("Level3"));
    EXPECT_EQ(TextOf("StarTotal"), "3");
    EXPECT_TRUE(Object("Level1Stars3").IsActiveSelf());
    EXPECT_FALSE(Object("Level1Unrated").IsActiveSelf());
    EXPECT_EQ(TextOf("Level1Best"), "00:21:50");
}

TEST_F(MenuWorld, NotSignedInSubmitsNothingAndLogsNothingOfTheBoard) {
    prefs->SetInt("firstTime", 1);
    FinishRun(3, 40.0f, false);
    EXPECT_EQ(services->GetScoresReported(), 0);
    // The signed-in run logs this word when it submits, so its absence shows that the submission
    // wasn't even begun.
    EXPECT_FALSE(Log::Contains("milliseconds"));
    EXPECT_FALSE(Log::Contains("LeaderBoard"));
}

TEST_F(MenuWorld, ResultsWithoutAFinishedLevelRateNothing) {
    prefs->SetInt("firstTime", 1);
    prefs->SetInt("Leveltime0", 1);  // such keys must not be touched or made
    FinishRun(2, 40.0f, true);
    // HasKey is asked instead of the value, since a key made with the value 0 would look the same
    // as a missing one through GetInt.
    EXPECT_FALSE(prefs->HasKey("levelstars0"));
    EXPECT_EQ(prefs->GetInt("Leveltime0"), 1);
    EXPECT_EQ(services->GetScoresReported(), 0);
    EXPECT_TRUE(Log::Contains("No finished level to rate"));
}

TEST_F(MenuWorld, ThreeStarsOnAllEightLevelsUnlockTheWorldAchievement) {
    prefs->SetInt("firstTime", 1);
    services->Authenticate(nullptr);
    for (int n = 1; n <= 7; ++n) prefs->SetInt(LevelStarsKey(n), 3);
    FinishRun(10, 70.0f, true);  // level 8: 3 stars within 72.5 s
    EXPECT_EQ(prefs->GetInt("levelstars8"), 3);
    EXPECT_EQ(Log::Count("Updated achivment"), 1);
    EXPECT_TRUE(services->GetAchievements()[0].unlocked);
    EXPECT_FALSE(services->GetAchievements()[1].unlocked);

    // The achievements screen shows it.
    engine.GetActiveScene().FindComponent<LevelSelection>()->ShowAchivment();
    Frames(1);
    BoardScreen* board = engine.GetActiveScene().FindComponent<BoardScreen>();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsOpen());
    EXPECT_NE(board->GetRows().find("\u2605  Cleared the Cross Plains"), std::string::npos)
        << board->GetRows();
}

TEST_F(MenuWorld, LeaderboardScreenShowsRankNameAndTime) {
    prefs->SetInt("firstTime", 1);
    FinishRun(3, 42.5f, true);
    // The board as a checked run left it.
    services->SetVerifier([](const ScoreSubmission&) { return ScoreResult{true, {}}; });
    services->ReportScore({42500, std::string(GPGSIds::leaderboard_level[0]), "a track"}, nullptr);
    engine.GetActiveScene().FindComponent<LevelSelection>()->ShowLeaderBoard();
    Frames(1);
    BoardScreen* board = engine.GetActiveScene().FindComponent<BoardScreen>();
    EXPECT_EQ(board->GetTitle(), "Leaderboard - Level 1");
    EXPECT_NE(board->GetRows().find("#1"), std::string::npos);
    EXPECT_NE(board->GetRows().find("Tester"), std::string::npos);
    EXPECT_NE(board->GetRows().find("0:42.500"), std::string::npos);
    EXPECT_EQ(TextOf("BoardRows"), board->GetRows());
}

TEST_F(MenuWorld, WithoutABoardIdTheScreenOfAllBoardsOpens) {
    prefs->SetInt("firstTime", 1);
    FinishRun(3, 42.5f, false);  // signed out: nothing submitted, no board id
    LevelSelection* selection = engine.GetActiveScene().FindComponent<LevelSelection>();
    EXPECT_TRUE(selection->leaderBoardId.empty());
    // Pushes by hand with no board id set, to show that the call itself submits nothing, whatever
    // the scene did on its own.
    selection->PushScoreToLeaderboard();
    EXPECT_EQ(services->GetScoresReported(), 0);
    selection->ShowLeaderBoard();
    Frames(1);
    EXPECT_EQ(engine.GetActiveScene().FindComponent<BoardScreen>()->GetTitle(), "Leaderboards - best of each level");
}

TEST_F(MenuWorld, ASignInAnswerAfterTheMenuIsGoneIsDropped) {
    prefs->SetInt("firstTime", 1);
    ASSERT_TRUE(engine.LoadScene(0));
    // A single fixed step is enough to send the request, while a whole frame could already deliver
    // the answer. The next line makes sure it is still waiting.
    engine.RunFixedStep();  // the menu's entry asks to sign in
    ASSERT_EQ(services->GetPendingCallbacks(), 1u);
    ASSERT_TRUE(engine.LoadScene(1));  // the menu dies before the answer
    Frames(2);
    EXPECT_FALSE(Log::Contains(" logged in "));
    // An empty queue shows that the answer isn't still to come. Together with the missing log line
    // it proves the answer had no effect on the dead menu.
    EXPECT_EQ(services->GetPendingCallbacks(), 0u);
}

TEST_F(MenuWorld, WorldGatesInTheMenu) {
    prefs->SetInt("firstTime", 1);
    // The value runs one ahead of the highest open level, so 17 opens level 16.
    prefs->SetInt("maxLevel", 17);
    // 14 levels with 3 stars each give the 42 that StarTotal must show, enough to open world 2 but
    // not world 3 in this state.
    for (int n = 1; n <= 14; ++n) prefs->SetInt(LevelStarsKey(n), 3);  // 42 stars, level 16 unrated
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(2);
    EXPECT_FALSE(Object("LockWorld2").IsActiveSelf());
    EXPECT_TRUE(Object("LockWorld3").IsActiveSelf());
    EXPECT_TRUE(Interactable("Level16"));
    EXPECT_TRUE(Log::Contains("fetet"));
    EXPECT_EQ(TextOf("StarTotal"), "42");
}

// The menu's run settings: the ghost on and off, and the assist's game speed stepping down to 50 % and back,
// each stored and shown on its button; the speed takes effect on the game's clock at once.
TEST_F(MenuWorld, RunSettingsSwitchTheGhostAndStepTheGameSpeed) {
    prefs->SetInt("firstTime", 1);
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(2);
    EXPECT_EQ(TextOf("GhostButton"), "Ghost: on");
    EXPECT_EQ(TextOf("SpeedButton"), "Speed 100\u00a0%");
    AssistSettings* settings = engine.GetActiveScene().FindComponent<AssistSettings>();
    ASSERT_NE(settings, nullptr);
    settings->ToggleGhosts();
    EXPECT_EQ(TextOf("GhostButton"), "Ghost: off");
    EXPECT_EQ(prefs->GetInt(prefkey::kGhosts), 0);
    std::vector<int> speeds;
    for (int i = 0; i < 6; ++i) {
        settings->NextGameSpeed();
        speeds.push_back(prefs->GetInt(prefkey::kGameSpeed));
        EXPECT_EQ(TextOf("SpeedButton"), "Speed " + std::to_string(speeds.back()) + "\u00a0%");
        EXPECT_FLOAT_EQ(engine.GetClock().GetGameSpeed(), static_cast<float>(speeds.back()) / 100.0f);
    }
    EXPECT_EQ(speeds, (std::vector<int>{90, 80, 70, 60, 50, 100}));
    // What is stored is read back when the menu opens again.
    settings->NextGameSpeed();
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(2);
    EXPECT_EQ(TextOf("GhostButton"), "Ghost: off");
    EXPECT_EQ(TextOf("SpeedButton"), "Speed 90\u00a0%");
}

}  // namespace
}  // namespace velmar
