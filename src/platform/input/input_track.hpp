#pragma once
// A recorded input track: for every fixed step, the axis values and button states the input latch
// delivered. Text, run-length encoded (the format is described in the README):
//
//   velmar-track 1
//   scene level01
//   seed 42
//   fixed_step 0.02
//   axes Horizontal Vertical
//   buttons Jump Crouch
//   1 50 0 0
//   51 1 1 0 +Jump
//   52 20 1 0 Jump
//   72 1 1 0 -Jump
//
// A data line is `start_step count` then one value per axis, then the buttons of those steps: `Name` held,
// `+Name` pressed on that step (and held), `-Name` released on that step. Steps are the engine's step count
// (the first fixed step of a run is 1); steps no line covers are neutral. An optional header line
// `first_step N` says the run began at step N (a level played after the menu): a replay starts its clocks
// there, and no step line may come before it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_device.hpp"

namespace velmar {

inline constexpr int kTrackVersion = 1;

struct TrackStep {
    std::vector<float> axes;               // in the order of the track's axis names
    std::vector<StepButtonState> buttons;  // in the order of the track's button names
    bool operator==(const TrackStep& o) const;
};

struct TrackRun {
    int64_t start = 1;
    int64_t count = 1;
    TrackStep values;
};

struct InputTrack {
    std::string scene;
    uint64_t seed = 0;
    double fixedStep = 0.02;
    // The run's first step (1 for a run from the program's start).
    int64_t firstStep = 1;
    std::vector<std::string> axisNames;
    std::vector<std::string> buttonNames;
    std::vector<TrackRun> runs;  // ascending and not overlapping

    // One past the last step a line covers (firstStep for an empty track).
    int64_t EndStep() const;
    // The values of a step: its run's, or neutral (zero axes, nothing held) where no line covers it.
    TrackStep StepValues(int64_t step) const;
    TrackStep Neutral() const;
};

// Reads a track. On a bad file returns nothing and logs one error "<file>:<line>: <what>" (also handed back
// through `error` when given).
std::optional<InputTrack> ReadTrack(const std::filesystem::path& file, std::string* error = nullptr);
std::optional<InputTrack> ParseTrack(std::string_view text, const std::string& fileName,
                                     std::string* error = nullptr);

// The text of a track; floats are written so that they read back bit for bit.
std::string FormatTrack(const InputTrack& track);
// Writes through a temporary file and a rename, so a crash never leaves half a track. Logs and returns false
// on failure.
bool WriteTrack(const InputTrack& track, const std::filesystem::path& file);

}  // namespace velmar
