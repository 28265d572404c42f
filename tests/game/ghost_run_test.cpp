// Runs of a level as the player has them: each finished run is kept beside the best time (its track, its
// splits, its ghost, the level's content hash and the game's version) and the best one races the next run as
// a ghost. Level 1 is played headless from its recorded route, in process, on a data directory of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/app.hpp"
#include "app/run_verifier.hpp"
#include "game/game_settings.hpp"
#include "game/game_version.hpp"
#include "game/run_archive.hpp"
#include "game/run_recorder.hpp"
#include "game/split_display.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_track.hpp"
#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/render/render_components.hpp"
#include "platform/run_report.hpp"
#include "platform/scene.hpp"
#include "platform/services/local_game_services.hpp"
#include "platform/ui/ui_text.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

const std::string kContent = VELMAR_CONTENT_DIR;

class GhostRun : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
        // Each test its own directory: the suite runs tests side by side.
        dir =
            std::filesystem::path(::testing::TempDir()) /
            ("velmar_ghost_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Plays a track (level 1's route unless told) to its results, or to `steps`; `eachFrame` sees the
    // engine after every frame.
    template <class F>
    void PlayRoute(F eachFrame, const std::string& track = kContent + "/tracks/level01.track",
                   uint64_t steps = 0, int gameSpeed = 0) {
        Engine engine;
        AppOptions options;
        options.headless = true;
        options.gameSpeed = gameSpeed;
        options.inputTrack = track;
        options.dataDir = dir.string();
        ASSERT_TRUE(PrepareRun(engine, options));
        const RunReporter* reporter = engine.GetService<RunReporter>();
        for (int frame = 0; frame < 60 * 120 && !reporter->RunIsOver(); ++frame) {
            if (steps && engine.GetClock().GetStepCount() >= steps) break;
            engine.RunFrame(1.0 / 60.0, steps ? steps : UINT64_MAX);
            eachFrame(engine);
        }
        ASSERT_TRUE(steps || reporter->RunIsOver());
        engine.SendApplicationQuit();
    }
    void PlayRoute() {
        PlayRoute([](Engine&) {});
    }

    std::unique_ptr<PrefsStore> Archive() { return OpenPrefsStore(dir, kRunArchiveFile); }

    std::filesystem::path dir;
};

TEST_F(GhostRun, AFinishedRunIsKeptWithItsTrackSplitsAndWhatItRanOn) {
    PlayRoute();
    RunArchive archive(Archive());
    const std::optional<StoredRun> run = archive.BestRun(1);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->contentHash, ContentHashOfFile(kContent + "/scenes/level01.json"));
    EXPECT_EQ(run->gameVersion, GameVersion());
    EXPECT_EQ(run->gameSpeed, 100);
    ASSERT_FALSE(run->splits.empty());
    EXPECT_EQ(run->splits.back().point, kFinishPoint);
    EXPECT_EQ(run->splits.back().time, run->time);
    EXPECT_GT(run->ghost.size(), 500u);
    // Its track is the run itself: the board's re-simulation finishes it in its time.
    const ScoreResult verdict = VerifySubmittedRun(
        {*ScoreMilliseconds(run->time), std::string(GPGSIds::leaderboard_level[0]), run->track});
    EXPECT_TRUE(verdict.stored) << verdict.reason;
    EXPECT_EQ(archive.BestSegments(1, run->contentHash).size(), run->splits.size());
    // The same time went to the board, checked.
    LocalGameServices boards(dir, MakeGameServicesCatalogue());
    const std::vector<LeaderboardRow> rows = boards.GetLeaderboard(GPGSIds::leaderboard_level[0], 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, *ScoreMilliseconds(run->time));
}

TEST_F(GhostRun, TheGhostReplaysTheBestRunStepForStep) {
    PlayRoute();
    // The same route again: the ghost must be where the hero is at every step.
    int compared = 0;
    bool translucent = false;
    PlayRoute([&](Engine& engine) {
        const RunRecorder* recorder = RunRecorder::Find(engine);
        const LevelAttempt* attempt = recorder ? recorder->GetAttempt() : nullptr;
        if (!attempt || attempt->Finished() || attempt->ghost.empty()) return;
        const GhostFrame* shown = recorder->GetGhostPlayer().GetShownFrame();
        ASSERT_NE(shown, nullptr) << "step " << engine.GetClock().GetStepCount();
        ASSERT_EQ(*shown, attempt->ghost.back()) << "step " << engine.GetClock().GetStepCount();
        const SceneObject* ghost = recorder->GetGhostPlayer().GetObject();
        ASSERT_NE(ghost, nullptr);
        const auto* sprite = ghost->GetComponentInChildren<SpriteRenderer>(true);
        translucent = sprite && sprite->m_Color.a < 1.0f && sprite->m_Sheet == "Hero";
        ++compared;
    });
    EXPECT_GT(compared, 500);
    EXPECT_TRUE(translucent);
}

TEST_F(GhostRun, NoGhostWhenTheLevelChangedOrTheSettingIsOff) {
    PlayRoute();
    // clang-format off
    const struct { const char* name; const char* key; bool content; } cases[] = {
        {"the level's content changed", "run1.content", true},
        {"ghosts turned off",           prefkey::kGhosts, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        {
            std::unique_ptr<PrefsStore> store = c.content ? Archive() : OpenPrefsStore(dir);
            if (c.content) {
                store->SetString(c.key, "0000000000000000");
            } else {
                store->SetInt(c.key, 0);
            }
        }
        bool ghostSeen = false, raced = false;
        PlayRoute([&](Engine& engine) {
            const RunRecorder* recorder = RunRecorder::Find(engine);
            if (!recorder || !recorder->GetAttempt() || recorder->GetAttempt()->Finished()) return;
            ghostSeen = ghostSeen || recorder->GetGhostPlayer().GetObject() != nullptr;
            raced = raced || recorder->GetBestRun() != nullptr;
        });
        EXPECT_FALSE(ghostSeen) << c.name;
        // Turned off, the best run is still raced for the splits; of other content it is not.
        EXPECT_EQ(raced, !c.content) << c.name;
        // The run just played is now the best (the same time, on the present content) and shows again.
        std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(dir);
        prefs->DeleteKey(prefkey::kGhosts);
    }
}

// Level 2's route with the hero standing still for `pause` steps just before step `before`, in the plain
// running stretch (no button held) that holds it, so he walks on from there as the route did; `at` says where
// the pause begins (-1: no such stretch).
std::string PausedRoute(const std::filesystem::path& dir, int64_t before, int64_t pause, int64_t& at) {
    InputTrack track = *ReadTrack(kContent + "/tracks/level02.track");
    at = -1;
    for (const TrackRun& run : track.runs) {
        const bool plain = std::none_of(run.values.buttons.begin(), run.values.buttons.end(),
                                        [](const StepButtonState& b) { return b != StepButtonState{}; });
        if (plain && run.start + 2 < before && before <= run.start + run.count) {
            at = std::max(run.start + 2, before - 15);
            break;
        }
    }
    std::vector<TrackRun> runs;
    for (TrackRun run : track.runs) {
        if (run.start + run.count <= at) {
            runs.push_back(run);
            continue;
        }
        if (run.start < at) {
            TrackRun before = run;
            before.count = at - run.start;
            runs.push_back(before);
            runs.push_back({at, pause, track.Neutral()});
            run.count -= at - run.start;
            run.start = at;
        }
        run.start += pause;
        runs.push_back(run);
    }
    track.runs = runs;
    const std::filesystem::path file = dir / "paused.track";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteTrack(track, file));
    return file.string();
}

TEST_F(GhostRun, SplitsAreStoredAndEachCheckpointShowsTheDifferenceToTheBestRun) {
    const std::string route = kContent + "/tracks/level02.track";
    PlayRoute([](Engine&) {}, route);
    RunArchive archive(Archive());
    const std::optional<StoredRun> best = archive.BestRun(2);
    ASSERT_TRUE(best);
    // Its checkpoints, then the finish, in the order reached.
    ASSERT_GE(best->splits.size(), 3u);
    for (size_t i = 1; i < best->splits.size(); ++i)
        EXPECT_LT(best->splits[i - 1].time, best->splits[i].time);

    // The same run again is level with the best at every split; its results sum the best stretches.
    std::vector<float> deltas;
    uint64_t seen = 0;
    PlayRoute(
        [&](Engine& engine) {
            const RunRecorder* recorder = RunRecorder::Find(engine);
            if (!recorder) return;
            const SplitNews& split = recorder->GetLastSplit();
            if (split.serial != seen && !split.label.empty()) deltas.push_back(split.delta.value_or(-1.0f));
            seen = split.serial;
            if (recorder->GetSummary().serial > 0) {
                const RunSummary& summary = recorder->GetSummary();
                EXPECT_EQ(summary.splits.size(), best->splits.size());
                ASSERT_TRUE(summary.sumOfBest);
                EXPECT_FLOAT_EQ(*summary.sumOfBest, best->time);
            }
        },
        route);
    EXPECT_EQ(deltas, std::vector<float>(best->splits.size(), 0.0f));

    // Standing still for 30 steps just before a checkpoint: behind there, and shown in red.
    const auto stepOf = [&](float time) {
        return 1 + best->startOffset + static_cast<int64_t>(time / 0.02f);
    };
    int64_t pausedAt = -1;
    size_t checkpoint = 0;
    std::string paused;
    for (; checkpoint + 1 < best->splits.size() && pausedAt < 0; ++checkpoint)
        paused = PausedRoute(dir, stepOf(best->splits[checkpoint].time), 30, pausedAt);
    ASSERT_GE(pausedAt, 0) << "no checkpoint of level 2 lies on a plain running stretch of its route";
    const std::string label = "Checkpoint " + std::to_string(checkpoint);
    std::string shown;
    Color colour;
    PlayRoute(
        [&](Engine& engine) {
            const RunRecorder* recorder = RunRecorder::Find(engine);
            if (!recorder || recorder->GetLastSplit().label != label) return;
            const SplitDisplay* display = engine.GetActiveScene().FindComponent<SplitDisplay>();
            ASSERT_NE(display, nullptr);
            const UiText* text = display->splitText.Get()->GetComponentInChildren<UiText>(true);
            if (!shown.empty() || text->GetText().empty()) return;
            shown = text->GetText();
            colour = text->m_Color;
            EXPECT_NEAR(*recorder->GetLastSplit().delta, 30 * 0.02f, 0.4f);
        },
        paused, static_cast<uint64_t>(stepOf(best->splits[checkpoint - 1].time) + 30 + 100));
    EXPECT_EQ(shown.rfind(label + "  0:", 0), 0u) << shown;
    EXPECT_NE(shown.find("  +0."), std::string::npos) << shown;
    EXPECT_EQ(colour, SplitDisplay().behindColor);
    // The slower run does not replace the best one.
    EXPECT_EQ(RunArchive(Archive()).BestRun(2)->time, best->time);
}

// At the assist's game speed the run is the same, but it is marked as assisted and its time goes to no board.
TEST_F(GhostRun, AnAssistedRunIsMarkedAndNotSentToTheBoard) {
    bool marked = false;
    PlayRoute(
        [&](Engine& engine) {
            const RunRecorder* recorder = RunRecorder::Find(engine);
            if (recorder && recorder->GetSummary().serial > 0) marked = recorder->GetSummary().assisted;
        },
        kContent + "/tracks/level01.track", 0, 60);
    EXPECT_TRUE(marked);
    RunArchive archive(Archive());
    ASSERT_TRUE(archive.BestRun(1));
    EXPECT_EQ(archive.BestRun(1)->gameSpeed, 60);
    LocalGameServices boards(dir, MakeGameServicesCatalogue());
    EXPECT_TRUE(boards.GetLeaderboard(GPGSIds::leaderboard_level[0], 10).empty());
    EXPECT_TRUE(Log::Contains("Not sent to the leaderboard: assisted runs (game speed 60 %) are not sent"));
}

}  // namespace
}  // namespace velmar
