#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace velmar {

class Clock;
class DeviceInput;
class Engine;
class InputRecording;
class ScriptedInputDevice;
class MixdownAudioDevice;
struct InputTrack;

// The ranges the run-length flags accept: a bounded run always ends (at 1000 steps a second, the longest
// is eleven days of play).
inline constexpr int64_t kMaxRunSteps = 1'000'000'000;
inline constexpr double kMaxRunSeconds = 1e6;
inline constexpr double kMinFrameRate = 1.0;
inline constexpr double kMaxFrameRate = 1000.0;

struct AppOptions {
    int level = 0;  // 0: start at the menu
    std::string sceneFile;
    bool headless = false;
    int64_t steps = 0;
    double seconds = 0.0;
    std::string inputTrack;
    std::string recordTrack;
    uint64_t seed = 1;
    std::string screenshot;
    std::string dataDir;
    // Where generated sounds and art are kept between runs; empty: the user's cache directory
    // (ContentCache::UserCacheDirectory()). "-": none, everything is made at start.
    std::string cacheDir;
    double fixedStep = 0.02;
    // --fixed-step was given: a replayed track recorded at another step length is refused, not followed.
    bool fixedStepGiven = false;
    std::string reportFile;
    std::string hashTraceFile;
    // Headless: the mixer's output of the run, as a WAV file.
    std::string audioOut;
    // --trace: one JSON line per fixed step (the README lists the fields).
    std::string traceFile;
    double virtualFrameRate = 60.0;
    // --game-speed: the assist's game speed in percent for this run (50 to 100); 0 takes the stored setting.
    int gameSpeed = 0;
    int windowWidth = 1280;
    int windowHeight = 720;
    // Lowest level of the log lines printed to stderr: "info", "warning" or "error".
    std::string logLevel = "warning";

    // A track in memory to replay instead of --input's file (not owned; it must outlive the set-up).
    const InputTrack* replayTrack = nullptr;
    // A board's re-simulation of a submitted run: progress in memory, no boards, no run archive, nothing of
    // the player's data read or written.
    bool verification = false;
};

// What a run set up beside the engine's own services.
struct RunSetup {
    DeviceInput* liveInput = nullptr;
    ScriptedInputDevice* scripted = nullptr;
    InputRecording* recording = nullptr;
    MixdownAudioDevice* mixdown = nullptr;
};

// Sets an engine up as the command line asks (step length, seed, build list, services, the first scene
// loaded), without a window: the whole-game benchmark starts its runs here. Errors are logged.
std::optional<RunSetup> PrepareRun(Engine& engine, const AppOptions& options);

// A prepared run played headless on the virtual clock to its --steps / --seconds limit (or its track's end,
// and on to the stored results after a finish). With `picture`, the run ends on a frame that shows its
// last step as simulated (a finished run: the results scene after a few more frames), ready for the
// screenshot.
void RunHeadless(Engine& engine, const AppOptions& options, const RunSetup& run, bool picture);

// The length of the next frame that ends exactly at the time of `step` when a frame of `frameDelta` would
// pass it (at the clock's time scale and game speed); otherwise `frameDelta`.
double FrameDeltaEndingAtStep(const Clock& clock, double frameDelta, uint64_t step);

// Returns the process exit code.
int RunApp(const AppOptions& options);

}  // namespace velmar
