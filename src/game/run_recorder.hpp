#pragma once
// Records every attempt at a level, from the step its scene loaded to the finish: the input track the hero's
// latch delivered, the splits at the checkpoints, the hero's sprite pose at every step (the ghost a later
// run races), the step its stopwatch started and the slowest game speed it ran at. After the finish the
// results scene keeps the attempt (KeepFinishedRun): the best run of each level, with its track and ghost,
// and the best time of every stretch go to the run archive, and what the results show is summed up here.
// During a level it holds the best run to race: its ghost, and the split times a checkpoint is compared with.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ghost_player.hpp"
#include "game/run_record.hpp"
#include "input/input_latch_observer.hpp"
#include "platform/handle.hpp"
#include "platform/input/track_recorder.hpp"

namespace velmar {

class ControlledCapsuleCollider;
class SceneObject;
class SpriteRenderer;

// One attempt at a level.
struct LevelAttempt {
    int level = 0;      // 1..24
    std::string scene;  // the level's scene name, as its track names it
    std::string contentHash;
    int64_t firstStep = 0;
    std::optional<int64_t> startStep;   // the stopwatch started (the player's first move)
    std::optional<int64_t> finishStep;  // the finish line was crossed
    float time = 0.0f;                  // the stopwatch at the finish
    // A continue after a death puts the hero back with the clock of the checkpoint: the attempt is no
    // longer one run from the start, and neither kept as a ghost nor sent to a board.
    bool continued = false;
    float slowestSpeed = 1.0f;  // the lowest game speed any of its steps ran at
    std::vector<RunSplit> splits;
    std::vector<GhostFrame> ghost;
    std::unique_ptr<TrackRecorder> track;

    bool Finished() const { return finishStep.has_value(); }
    bool Assisted() const { return slowestSpeed < 1.0f; }
    // Percent, as settings and the archive keep it.
    int GameSpeedPercent() const;
};

// A split as the stopwatch shows it: the point, its time and the difference to the best run there.
struct SplitNews {
    uint64_t serial = 0;  // rises with every split
    std::string label;    // "Checkpoint 2" (in the order reached) or "Finish"
    float time = 0.0f;
    std::optional<float> delta;  // negative: ahead of the best run
};

// What the results scene shows of the finished run.
struct RunSummary {
    struct Row {
        std::string label;
        float time = 0.0f;
        std::optional<float> delta;
    };
    uint64_t serial = 0;
    int level = 0;
    std::vector<Row> splits;  // the checkpoints, then the finish
    std::optional<float> sumOfBest;
    bool newBestRun = false;
    bool continued = false;
    bool assisted = false;
    int gameSpeed = 100;
    // What the leaderboard made of the run ("" until it answered or when nothing was sent).
    std::string board;
};

class RunRecorder final : public InputLatchObserver {
public:
    // `seed`: the run's seed, written into every attempt's track.
    explicit RunRecorder(uint64_t seed = 1);
    static RunRecorder* Find(const Engine& engine);

    void OnSceneLoaded(Engine& engine, Scene& scene) override;
    void OnInputLatched(PlayerInput& input) override;
    // After each step: the hero's pose for the ghost, the stopwatch's start, the game speed.
    void OnNotify(Engine& engine) override;

    // The game flow's moments.
    void ReachCheckpoint(const SceneObject& checkpoint);
    void MarkContinued();
    // The finish line was crossed and the stopwatch stopped.
    void Finish(Engine& engine);

    // The attempt of the level being played, or the last finished one (until another level loads).
    const LevelAttempt* GetAttempt() const { return m_Attempt.get(); }
    // The text of the attempt's input track (empty before its first step).
    std::string GetAttemptTrack() const;

    // The best run raced during this attempt (kept for the level's present content), if any.
    const StoredRun* GetBestRun() const { return m_Best ? &*m_Best : nullptr; }
    // Its ghost, when the player's setting shows ghosts.
    const StoredRun* GetGhost() const { return m_ShowGhost ? GetBestRun() : nullptr; }
    const SplitNews& GetLastSplit() const { return m_LastSplit; }
    // The ghost drawn in the level (its object is none when no ghost runs).
    const GhostPlayer& GetGhostPlayer() const { return m_GhostPlayer; }

    // The results scene: keeps the finished attempt of `level` in the run archive and sums it up. Returns
    // the summary (also kept for the results' display).
    const RunSummary* KeepFinishedRun(Engine& engine, int level);
    const RunSummary& GetSummary() const { return m_Summary; }
    void SetBoardOutcome(std::string text);

private:
    void BeginAttempt(Engine& engine, Scene& scene, int level);
    void FindHero(Engine& engine);
    void RecordGhostFrame();

    uint64_t m_Seed;
    std::unique_ptr<LevelAttempt> m_Attempt;
    std::optional<StoredRun> m_Best;
    bool m_ShowGhost = true;
    SplitNews m_LastSplit;
    RunSummary m_Summary;
    GhostPlayer m_GhostPlayer;

    // The hero of the attempt, found at its first step.
    bool m_HeroFound = false;
    Ref<PlayerInput> m_Input;
    Ref<ControlledCapsuleCollider> m_Collider;
    Ref<SceneObject> m_SpriteHook;
    Ref<SpriteRenderer> m_Sprite;
    Ref<SceneObject> m_LevelRoot;
    std::vector<float> m_Axes;
    std::vector<StepButtonState> m_Buttons;
};

}  // namespace velmar
