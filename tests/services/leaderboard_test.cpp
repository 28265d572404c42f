// Leaderboard scores and the local game-services backend: the millisecond conversion, the game's catalogue of
// boards and achievements, the boards and achievements kept in SQLite, and callbacks delivered on a later
// frame. The backend tests give it a small catalogue of their own: it serves whatever the game passes in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/services/local_game_services.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

// Times that are zero, negative, infinite or not a number give no score, and neither does 1e20,
// whose milliseconds do not fit in 64 bits. That differs from a score of 0, which a tiny positive
// time such as 0.0005 still gets.
TEST(ScoreMilliseconds, ProductInFloatThenHalvesToEven) {
    struct Case {
        float seconds;
        std::optional<int64_t> ms;
    };
    const Case cases[] = {
        {42.5f, 42500},
        {2.0025f, 2002},      // float product 2002.5 exactly; double arithmetic would give 2003
        {2.0035f, 2004},      // float product 2003.5; double would give 2003
        {16.0625f, 16062},    // an exact half goes to the even neighbour
        {59.9995f, 60000},    // 59999.5 rounds up to even
        {123.4565f, 123456},  // float product 123456.5
        {0.0015f, 2},
        {0.0005f, 0},
        {0.0f, std::nullopt},
        {-1.0f, std::nullopt},
        {std::numeric_limits<float>::infinity(), std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
        {1e20f, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreMilliseconds(c.seconds), c.ms) << c.seconds;
}

// Minutes are not padded, seconds take two digits and milliseconds three: 125007 is 2 minutes, 5
// seconds and 7 ms.
TEST(FormatScore, MinutesSecondsMilliseconds) {
    EXPECT_EQ(FormatScore(42500), "0:42.500");
    EXPECT_EQ(FormatScore(125007), "2:05.007");
}

// Levels count from 1 and 0 means no such board. Mapping each id back to its own level also proves
// the ids distinct, since a duplicate would give two indexes the same level. The made-up id has 18
// characters too, so the right length alone is not enough.
TEST(GPGSIds, EighteenCharactersAndDistinct) {
    for (size_t i = 0; i < GPGSIds::leaderboard_level.size(); ++i) {
        EXPECT_EQ(GPGSIds::leaderboard_level[i].size(), 18u);
        EXPECT_EQ(GPGSIds::LevelOfBoard(GPGSIds::leaderboard_level[i]), static_cast<int>(i) + 1);
    }
    for (std::string_view id : GPGSIds::world_achievement) EXPECT_EQ(id.size(), 18u);
    EXPECT_EQ(GPGSIds::LevelOfBoard(""), 0);
    EXPECT_EQ(GPGSIds::LevelOfBoard("VELMARLEVEL99BOARD"), 0);
}

TEST(GameServicesCatalogue, OneBoardPerLevelAndOneAchievementPerWorld) {
    const GameServicesCatalogue catalogue = MakeGameServicesCatalogue();
    ASSERT_EQ(catalogue.leaderboards.size(), GPGSIds::leaderboard_level.size());
    for (size_t i = 0; i < catalogue.leaderboards.size(); ++i)
        EXPECT_EQ(catalogue.leaderboards[i], GPGSIds::leaderboard_level[i]);
    ASSERT_EQ(catalogue.achievements.size(), 3u);
    EXPECT_EQ(catalogue.achievements[0].id, GPGSIds::achievement_cleared_the_cross_plains);
    EXPECT_EQ(catalogue.achievements[1].title, "Cleared the Woodlands");
    EXPECT_EQ(catalogue.achievements[2].id, GPGSIds::achievement_cleared_the_olympia);
    EXPECT_FALSE(catalogue.HasLeaderboard(""));
    EXPECT_FALSE(catalogue.HasLeaderboard("VELMARLEVEL99BOARD"));
    EXPECT_TRUE(catalogue.HasAchievement(GPGSIds::achievement_cleared_the_woodlands));
    EXPECT_FALSE(catalogue.HasAchievement(GPGSIds::leaderboard_level[0]));
}

const GameServicesCatalogue kCatalogue{{"board-a", "board-b"},
                                       {{"ach-1", "First"}, {"ach-2", "Second"}, {"ach-3", "Third"}}};

// Default settings except for the profile name, which shows up as the player in leaderboard rows.
LocalGameServicesSettings Named(std::string name) {
    LocalGameServicesSettings s;
    s.profileName = std::move(name);
    return s;
}

class LocalBoards : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        dir =
            std::filesystem::temp_directory_path() /
            ("velmar-boards-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Signs in and delivers the answer. These tests are about what the board keeps: its check of a run
    // passes every one (the game's re-simulation of runs has tests of its own).
    static void SignIn(LocalGameServices& s, Engine& engine) {
        s.Authenticate(nullptr);
        s.OnFrameBegin(engine);
        s.SetVerifier([](const ScoreSubmission&) { return ScoreResult{true, {}}; });
    }

    std::filesystem::path dir;
    Engine engine;
};

TEST_F(LocalBoards, KeepsEachPlayersFastestTimeAcrossRuns) {
    const std::string board = "board-a";
    {
        LocalGameServices s(dir, kCatalogue, Named("Ada"));
        SignIn(s, engine);
        std::vector<bool> answers;
        for (int64_t ms : {50000, 42500, 47000})
            s.ReportScore({ms, board, "a track"}, [&](const ScoreResult& r) { answers.push_back(r.stored); });
        EXPECT_TRUE(answers.empty());  // delivered on the next frame, never inside the call
        s.OnFrameBegin(engine);
        EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));
    }
    LocalGameServices again(dir, kCatalogue, Named("Bo"));
    SignIn(again, engine);
    again.ReportScore({42500, board, "a track"}, nullptr);
    again.ReportScore({61000, "board-b", "a track"}, nullptr);
    const std::vector<LeaderboardRow> rows = again.GetLeaderboard(board, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].player, "Ada");
    EXPECT_EQ(rows[0].score, 42500);
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[1].player, "Bo");
    EXPECT_EQ(rows[1].rank, 1);  // an equal time shares the rank
    EXPECT_TRUE(std::filesystem::exists(dir / LocalGameServices::kFileName));
}

// A time comes with its run's track, and the board keeps it only when its check of the run agrees; a refusal
// says why and leaves the board as it was.
TEST_F(LocalBoards, KeepsATimeOnlyWithItsTrackAndOnlyWhenTheCheckPasses) {
    LocalGameServices s({}, kCatalogue, Named("Ada"));
    s.Authenticate(nullptr);
    s.OnFrameBegin(engine);
    std::vector<ScoreResult> answers;
    auto keep = [&](const ScoreResult& r) { answers.push_back(r); };
    s.ReportScore({42000, "board-a", "velmar-track 1 ..."}, keep);
    s.SetVerifier([](const ScoreSubmission& run) {
        return run.track == "the real run" ? ScoreResult{true, {}} : ScoreResult{false, "it does not finish"};
    });
    s.ReportScore({42000, "board-a", ""}, keep);
    s.ReportScore({30000, "board-a", "a tampered run"}, keep);
    s.ReportScore({42000, "board-a", "the real run"}, keep);
    s.OnFrameBegin(engine);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_FALSE(answers[0].stored);
    EXPECT_EQ(answers[0].reason, "this board cannot check runs");
    EXPECT_FALSE(answers[1].stored);
    EXPECT_EQ(answers[1].reason, "a time comes with the input track of its run");
    EXPECT_FALSE(answers[2].stored);
    EXPECT_EQ(answers[2].reason, "it does not finish");
    EXPECT_TRUE(answers[3].stored);
    const std::vector<LeaderboardRow> rows = s.GetLeaderboard("board-a", 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 42000);
}

TEST_F(LocalBoards, RefusesUnknownBoardsAndReportsWhileSignedOut) {
    LocalGameServicesSettings settings;
    settings.signInResult = SignInStatus::Canceled;
    LocalGameServices s({}, kCatalogue, settings);
    std::vector<bool> answers;
    s.ReportScore({1000, "board-a", "a track"}, [&](const ScoreResult& r) { answers.push_back(r.stored); });
    std::optional<SignInStatus> status;
    s.Authenticate([&](SignInStatus st) { status = st; });
    s.OnFrameBegin(engine);
    EXPECT_EQ(status, SignInStatus::Canceled);
    EXPECT_FALSE(s.IsAuthenticated());
    s.Settings().signInResult = SignInStatus::Success;
    SignIn(s, engine);
    s.ReportScore({1000, "", "a track"}, [&](const ScoreResult& r) { answers.push_back(r.stored); });
    // The game's own ids are not this backend's: it knows only the catalogue it was given.
    s.ReportScore({1000, std::string(GPGSIds::leaderboard_level[0]), "a track"},
                  [&](const ScoreResult& r) { answers.push_back(r.stored); });
    s.ReportProgress("nope", 100.0, [&](bool ok) { answers.push_back(ok); });
    s.ReportProgress(GPGSIds::achievement_cleared_the_woodlands, 100.0,
                     [&](bool ok) { answers.push_back(ok); });
    s.OnFrameBegin(engine);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(s.GetScoresReported(), 0);
}

TEST_F(LocalBoards, AchievementsUnlockAtFullProgressAndStay) {
    {
        LocalGameServices s(dir, kCatalogue);
        SignIn(s, engine);
        s.ReportProgress("ach-2", 100.0, nullptr);
        s.ReportProgress("ach-2", 20.0, nullptr);
    }
    LocalGameServices s(dir, kCatalogue);
    const std::vector<AchievementRow> rows = s.GetAchievements();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].unlocked);
    EXPECT_TRUE(rows[1].unlocked);
    EXPECT_EQ(rows[1].id, "ach-2");
    EXPECT_EQ(rows[1].title, "Second");
    EXPECT_FALSE(rows[2].unlocked);
}

TEST_F(LocalBoards, ScreenRequestsNameTheBoardOrAll) {
    LocalGameServices s({}, kCatalogue);
    s.ShowLeaderboardUI("board-b");
    auto r = s.TakeScreenRequest();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, ServicesScreenRequest::Kind::Leaderboard);
    EXPECT_EQ(r->boardId, "board-b");
    EXPECT_FALSE(s.TakeScreenRequest());
    s.ShowLeaderboardUI("");
    EXPECT_EQ(s.TakeScreenRequest()->kind, ServicesScreenRequest::Kind::AllLeaderboards);
    s.ShowAchievementsUI();
    EXPECT_EQ(s.TakeScreenRequest()->kind, ServicesScreenRequest::Kind::Achievements);
}

}  // namespace
}  // namespace velmar
