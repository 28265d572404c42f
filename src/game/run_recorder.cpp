/*
 * Follows one attempt at a level through engine callbacks: a scene load begins it, latched input
 * fills its track, each step adds to its ghost, and checkpoints add splits until Finish closes it.
 * Once finishStep is set, the recording methods return early, so the attempt stays unchanged for
 * KeepFinishedRun. That method compares the attempt with the best run loaded at its start, then
 * offers it to the archive. The hero and level references are looked up once per attempt, at its
 * first notified step.
 */
#include "game/run_recorder.hpp"

#include <algorithm>

#include "collision/controlled_capsule_collider.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/game_settings.hpp"
#include "game/game_version.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "game/run_archive.hpp"
#include "input/player_input.hpp"
#include "level/world_turner.hpp"
#include "platform/input/input_track.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"
#include "presentation/sprite_animator.hpp"

namespace velmar {
namespace {

// An attempt longer than this grows its ghost list as it goes; shorter ones never allocate per step.
constexpr size_t kGhostFramesReserved = 6000;

// Shown labels count checkpoints in the order reached, while the splits keep the object names,
// which is what runs are matched by.
std::string CheckpointLabel(size_t reached) { return "Checkpoint " + std::to_string(reached); }

}  // namespace

int LevelAttempt::GameSpeedPercent() const {
    // Adding 0.5 rounds to the nearest percent: a speed of 0.756 becomes 76, where plain
    // truncation would give 75.
    return std::clamp(static_cast<int>(slowestSpeed * 100.0f + 0.5f), kMinGameSpeed, kMaxGameSpeed);
}

RunRecorder::RunRecorder(uint64_t seed) : m_Seed(seed) {}

RunRecorder* RunRecorder::Find(const Engine& engine) {
    // The recorder is registered under its observer interface, so the cast gives null when another
    // kind of observer holds that place.
    return dynamic_cast<RunRecorder*>(engine.GetService<InputLatchObserver>());
}

void RunRecorder::OnSceneLoaded(Engine& engine, Scene& scene) {
    const int index = scene.GetBuildIndex();
    if (const int level = LevelOfBuildIndex(index)) {
        BeginAttempt(engine, scene, level);
    } else {
        m_GhostPlayer.End();
        // The results scene still needs the attempt and the best run for KeepFinishedRun; other
        // scenes outside the levels drop both.
        if (index != kResultsScene) {
            m_Attempt.reset();
            m_Best.reset();
        }
    }
}

void RunRecorder::BeginAttempt(Engine& engine, Scene& scene, int level) {
    // Loading a level again, as on a restart, discards the previous attempt, finished or not.
    m_Attempt = std::make_unique<LevelAttempt>();
    LevelAttempt& a = *m_Attempt;
    a.level = level;
    a.scene = scene.GetName();
    a.contentHash = ContentHashOfFile(scene.GetFilePath());
    // The clock counts steps already taken, so with a count of 120 at loading the attempt's first
    // step is 121, which becomes ghost index 0.
    a.firstStep = static_cast<int64_t>(engine.GetClock().GetStepCount()) + 1;
    a.slowestSpeed = engine.GetClock().GetGameSpeed();
    a.ghost.reserve(kGhostFramesReserved);
    // The ghost player was begun with a reference to the run in m_Best, so it is ended before that
    // run is discarded.
    m_GhostPlayer.End();
    m_Best.reset();
    if (const RunArchive* archive = RunArchive::Find(engine)) {
        // A best run of other content would race through walls that moved.
        std::optional<StoredRun> best = archive->BestRun(level);
        if (best && best->contentHash == a.contentHash) m_Best = std::move(best);
    }
    const PrefsStore* prefs = FindPrefs(engine);
    // Ghosts are shown when there is no preferences store to ask.
    m_ShowGhost = !prefs || ReadGhostsShown(*prefs);
    // The serial is carried over, not zeroed, so a later split never repeats the number of an
    // earlier attempt's split.
    m_LastSplit = SplitNews{m_LastSplit.serial, {}, 0.0f, std::nullopt};
    m_HeroFound = false;
    m_Input.Reset();
    m_Collider.Reset();
    m_SpriteHook.Reset();
    m_Sprite.Reset();
    m_LevelRoot.Reset();
}

void RunRecorder::OnInputLatched(PlayerInput& input) {
    LevelAttempt* a = m_Attempt.get();
    if (!a || a->Finished()) return;
    if (!a->track) {
        // The first input that latches in the level is the hero's.
        m_Input = &input;
        const Clock& clock = input.GetEngine().GetClock();
        // The track is created here and not in BeginAttempt because it needs the axis and button
        // names of the input.
        a->track =
            std::make_unique<TrackRecorder>(a->scene, m_Seed, clock.GetFixedStep(), input.GetAxisNames(),
                                            input.GetButtonNames(), a->firstStep);
    }
    if (m_Input.Get() != &input) return;
    // The two member vectors serve as buffers reused from step to step.
    input.GetLatchedValues(m_Axes, m_Buttons);
    a->track->RecordStep(static_cast<int64_t>(input.GetEngine().GetClock().GetStepCount()), m_Axes,
                         m_Buttons);
}

void RunRecorder::FindHero(Engine& engine) {
    // Set before the search, so a level without a hero is not searched again at every step.
    m_HeroFound = true;
    for (SceneObject* object : engine.GetActiveScene().FindObjectsWithTag("Player")) {
        auto* collider = object->GetComponent<ControlledCapsuleCollider>();
        // An object may carry the tag without being the hero; the first one with a capsule
        // collider is taken.
        if (!collider) continue;
        m_Collider = collider;
        if (SpriteAnimator* animator = object->GetComponentInChildren<SpriteAnimator>(true)) {
            m_SpriteHook = animator->m_SpriteTransformHook.Get();
            m_Sprite = animator->GetSceneObject().GetComponent<SpriteRenderer>();
        }
        break;
    }
    if (WorldTurner* turner = WorldTurner::worldTurner.Get()) m_LevelRoot = turner->GetAxisTransform();
    // The ghost starts only here because it needs the hero's sprite and the level root found
    // above.
    if (const StoredRun* ghost = GetGhost())
        m_GhostPlayer.Begin(engine.GetActiveScene(), *ghost, m_Sprite.Get(), m_LevelRoot.Get());
}

void RunRecorder::OnNotify(Engine& engine) {
    LevelAttempt* a = m_Attempt.get();
    if (!a || a->Finished()) return;
    if (!m_HeroFound) FindHero(engine);
    // One slow step is enough: speeds of 1.0, 0.8 and 1.0 leave 0.8, and the whole attempt counts
    // as assisted.
    a->slowestSpeed = std::min(a->slowestSpeed, engine.GetClock().GetGameSpeed());
    const int64_t step = static_cast<int64_t>(engine.GetClock().GetStepCount());
    if (!a->startStep) {
        if (const LevelTimer* timer = LevelTimer::levelTime.Get(); timer && timer->isRunning)
            a->startStep = step;
    }
    // One frame per step from the first: a step the hero is missing repeats the last pose.
    const size_t index = static_cast<size_t>(std::max<int64_t>(step - a->firstStep, 0));
    while (!a->ghost.empty() && a->ghost.size() < index) a->ghost.push_back(a->ghost.back());
    // With firstStep 121, step 125 has index 4: a list of three frames is first filled to four,
    // then the new pose becomes the fifth. A second call for the same step finds the list already
    // longer and adds nothing.
    if (a->ghost.size() == index) RecordGhostFrame();
    // The ghost gets two step counts, one from the level's first step and one from the stopwatch's
    // start. With firstStep 121 and a start at 150, step 160 passes 39 and 10; before the start
    // the second is empty.
    m_GhostPlayer.Step(step - a->firstStep,
                       a->startStep ? std::optional<int64_t>(step - *a->startStep) : std::nullopt);
}

void RunRecorder::RecordGhostFrame() {
    LevelAttempt& a = *m_Attempt;
    ControlledCapsuleCollider* collider = m_Collider.Get();
    if (!collider) {
        // Repeating the pose keeps the list index equal to the step offset while the hero is gone.
        if (!a.ghost.empty()) a.ghost.push_back(a.ghost.back());
        return;
    }
    GhostFrame g;
    // The sprite anchor sits at the foot of the capsule, as the sprite animator places it.
    const CapsuleTransform& capsule = collider->GetCapsuleTransform();
    // Half the length is taken off along the capsule's own up direction, so the foot is right for
    // a tilted hero too. An upright capsule of length 2 at height 5 has its foot at height 4.
    const Vec3 foot = capsule.GetPosition() - capsule.GetUpDirection() * (capsule.GetLength() * 0.5f);
    Quat rotation = Quat::Identity();
    if (const SceneObject* hook = m_SpriteHook.Get()) {
        rotation = hook->GetRotation();
        // A negative x scale is how the sprite is mirrored to face left.
        g.facing = hook->GetLocalScale().x < 0.0f ? -1.0f : 1.0f;
    }
    if (const SpriteRenderer* sprite = m_Sprite.Get()) g.frame = sprite->m_Frame;
    if (const SceneObject* root = m_LevelRoot.Get()) {
        g.position = root->InverseTransformPoint(foot);
        // The conjugate of a unit quaternion is its inverse, so this removes the level's turn;
        // multiplying by the level's rotation at drawing time puts it back.
        g.rotation = root->GetRotation().Conjugate() * rotation;
    } else {
        g.position = foot;
        g.rotation = rotation;
    }
    a.ghost.push_back(g);
}

void RunRecorder::ReachCheckpoint(const SceneObject& checkpoint) {
    LevelAttempt* a = m_Attempt.get();
    if (!a || a->Finished()) return;
    const std::string& name = checkpoint.GetName();
    // Touching a checkpoint again keeps its first time and announces nothing.
    for (const RunSplit& s : a->splits)
        if (s.point == name) return;
    const LevelTimer* timer = LevelTimer::levelTime.Get();
    const float time = timer ? timer->time : 0.0f;
    a->splits.push_back({name, time});
    // The size is read after the push, so the first checkpoint is number 1.
    m_LastSplit.label = CheckpointLabel(a->splits.size());
    m_LastSplit.time = time;
    const RunSplit* best = m_Best ? m_Best->FindSplit(name) : nullptr;
    // Reaching a point at 12.5 against a best of 13.0 gives -0.5. There is no difference when no
    // best is raced or when that run never passed this point.
    m_LastSplit.delta = best ? std::optional<float>(time - best->time) : std::nullopt;
    ++m_LastSplit.serial;
}

void RunRecorder::MarkContinued() {
    // A finished attempt can no longer be marked, so its standing is settled at the finish line.
    if (m_Attempt && !m_Attempt->Finished()) m_Attempt->continued = true;
}

void RunRecorder::Finish(Engine& engine) {
    LevelAttempt* a = m_Attempt.get();
    if (!a || a->Finished()) return;
    // This closes the attempt; later calls to Finish, ReachCheckpoint and MarkContinued have no
    // effect on it.
    a->finishStep = static_cast<int64_t>(engine.GetClock().GetStepCount());
    const LevelTimer* timer = LevelTimer::levelTime.Get();
    a->time = timer ? timer->time : 0.0f;
    // The finish is stored as a split too, so SegmentsOf also yields the stretch from the last
    // checkpoint to the line.
    a->splits.push_back({std::string(kFinishPoint), a->time});
    m_LastSplit.label = std::string(kFinishPoint);
    m_LastSplit.time = a->time;
    m_LastSplit.delta = m_Best ? std::optional<float>(a->time - m_Best->time) : std::nullopt;
    ++m_LastSplit.serial;
}

std::string RunRecorder::GetAttemptTrack() const {
    if (!m_Attempt || !m_Attempt->track) return {};
    return FormatTrack(m_Attempt->track->Track());
}

const RunSummary* RunRecorder::KeepFinishedRun(Engine& engine, int level) {
    const LevelAttempt* a = m_Attempt.get();
    if (!a || !a->Finished() || a->level != level) return nullptr;
    RunSummary s;
    // The whole summary is replaced below, so the serial continues from the old one. The
    // leaderboard text starts empty again.
    s.serial = m_Summary.serial + 1;
    s.level = level;
    s.continued = a->continued;
    s.assisted = a->Assisted();
    s.gameSpeed = a->GameSpeedPercent();
    size_t checkpoints = 0;
    for (const RunSplit& split : a->splits) {
        RunSummary::Row row;
        // Counts in split order, so the labels match those ReachCheckpoint announced during the
        // run.
        row.label = split.point == kFinishPoint ? std::string(kFinishPoint) : CheckpointLabel(++checkpoints);
        row.time = split.time;
        // m_Best is still the run loaded at the start, so a new record shows its gain over the old
        // best and not over itself.
        if (const RunSplit* best = m_Best ? m_Best->FindSplit(split.point) : nullptr)
            row.delta = split.time - best->time;
        s.splits.push_back(std::move(row));
    }

    RunArchive* archive = RunArchive::Find(engine);
    const std::vector<RunSplit> segments = SegmentsOf(a->splits);
    std::vector<RunSplit> best;
    if (archive && !a->continued) {
        StoredRun run;
        run.time = a->time;
        // With firstStep 121 and a stopwatch start at step 150 the offset is 29.
        run.startOffset = a->startStep ? *a->startStep - a->firstStep : 0;
        run.contentHash = a->contentHash;
        run.gameVersion = std::string(GameVersion());
        run.gameSpeed = s.gameSpeed;
        run.splits = a->splits;
        run.track = GetAttemptTrack();
        run.ghost = a->ghost;
        s.newBestRun = archive->OfferBestRun(level, run);
        // Stretches are recorded even when the run as a whole is no best, since a slow run can
        // hold a fast stretch. The returned bests already include this run's improvements.
        best = archive->RecordSegments(level, a->contentHash, segments);
    } else if (archive) {
        // A continued run writes nothing to the archive but is still shown the sum of the kept
        // bests.
        best = archive->BestSegments(level, a->contentHash);
    }
    // The sum of the best time of each stretch this run went through, when every one has a best.
    float sum = 0.0f;
    size_t found = 0;
    for (const RunSplit& segment : segments) {
        for (const RunSplit& b : best) {
            if (b.point != segment.point) continue;
            sum += b.time;
            ++found;
            break;
        }
    }
    // Bests of 9.5, 15 and 14 give 38.5. If one stretch has no best the sum is left out, because a
    // partial sum would look too fast.
    if (found == segments.size() && found > 0) s.sumOfBest = sum;
    m_Summary = std::move(s);
    // Points to the member, so the next call overwrites what the caller sees.
    return &m_Summary;
}

void RunRecorder::SetBoardOutcome(std::string text) {
    m_Summary.board = std::move(text);
    // The serial rises so that a display comparing it notices the new text.
    ++m_Summary.serial;
}

}  // namespace velmar
