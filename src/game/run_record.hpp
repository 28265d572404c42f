#pragma once
// A finished level run as the game keeps it beside the best time: its splits at the checkpoints, the pose
// of its hero at every step (drawn as the ghost of later runs), its input track, and what it was run on
// (the level's content, the game's version, the game speed). And the text each part is stored as.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace velmar {

// The level clock when a checkpoint (by its object's name) was first reached; the last split of a finished
// run is the finish ("Finish") at the run's time.
struct RunSplit {
    std::string point;
    float time = 0.0f;
    bool operator==(const RunSplit&) const = default;
};
inline constexpr std::string_view kFinishPoint = "Finish";

// Where the hero's sprite was at one step, in the level's own frame (the frame the world turner turns), so
// a ghost is drawn where it ran whatever way the world has turned since: the sprite anchor's position and
// rotation, its facing (1 right, -1 left) and the sprite sheet frame it showed.
struct GhostFrame {
    Vec3 position;
    Quat rotation;
    float facing = 1.0f;
    int frame = 0;
    bool operator==(const GhostFrame&) const = default;
};

struct StoredRun {
    float time = 0.0f;  // the stopwatch at the finish
    // Steps from the run's first step (its scene loaded just before) to the step its stopwatch started:
    // a ghost starts when the player's run starts.
    int64_t startOffset = 0;
    std::string contentHash;
    std::string gameVersion;
    int gameSpeed = 100;  // percent; below 100 the run was assisted
    std::vector<RunSplit> splits;
    std::string track;  // the text of its input track
    std::vector<GhostFrame> ghost;

    bool Assisted() const { return gameSpeed < 100; }
    // The split reached at `point`, if the run reached it.
    const RunSplit* FindSplit(std::string_view point) const;
};

// One line per split: "TIME NAME". Nothing for a text that is not such a list.
std::string FormatSplits(const std::vector<RunSplit>& splits);
std::optional<std::vector<RunSplit>> ParseSplits(std::string_view text);
// One line per step: "X Y Z QX QY QZ QW FACING FRAME", floats exact.
std::string FormatGhost(const std::vector<GhostFrame>& frames);
std::optional<std::vector<GhostFrame>> ParseGhost(std::string_view text);

// The best time of each stretch of a run, keyed by the point that ends it: the first checkpoint's split,
// then each checkpoint's split minus the one before, then the finish's. Their sum is the sum of best splits.
std::vector<RunSplit> SegmentsOf(const std::vector<RunSplit>& splits);

// A 64-bit FNV-1a hash of a file's bytes in hex, to tell whether a level's content changed; empty when the
// file cannot be read.
std::string ContentHashOfFile(const std::string& path);

}  // namespace velmar
