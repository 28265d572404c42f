// velmar: the game. With no arguments it opens the window at the main menu; see --help for headless runs.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app.hpp"
#include "platform/clock.hpp"

namespace {

// A number flag in [lo, hi]; NaN and infinities are refused (the library's own range checks let NaN pass).
CLI::Validator Between(double lo, double hi, const std::string& what) {
    // The validator only judges the text and leaves it as typed; the library converts it to the
    // option's own type afterwards.
    return CLI::Validator(
        [lo, hi, what](std::string& v) -> std::string {
            double d = 0.0;
            const char* end = v.c_str() + v.size();
            char* stop = nullptr;
            d = std::strtod(v.c_str(), &stop);
            // strtod stops at the first character it can't use, so "5x" leaves stop short of end
            // and is refused. Empty text has to be tested by itself, since there stop equals end.
            // The range test is negated because every comparison with NaN is false.
            if (v.empty() || stop != end || !(d >= lo && d <= hi)) {
                char range[96];
                std::snprintf(range, sizeof range, "%g to %g", lo, hi);
                return what + " must be a number from " + range + ", got " + v;
            }
            return {};
        },
        "", "BETWEEN");
}

// A file that is read: it must exist and be a regular file (a FIFO would block the game, a device never end).
const CLI::Validator kRegularFile(
    [](std::string& v) -> std::string {
        std::error_code ec;
        // The error_code overload doesn't throw: a missing path just yields false and gets the
        // same message.
        if (!std::filesystem::is_regular_file(v, ec)) return "not a regular file: " + v;
        return {};
    },
    "FILE", "REGULAR_FILE");

// A file that is written: a new path, or a regular file that is replaced; never a device or a directory.
const CLI::Validator kWritableFile(
    [](std::string& v) -> std::string {
        std::error_code ec;
        // A path that does not exist yet has the status not_found, so exists() is false and the
        // path is accepted. Symbolic links are followed, so a link to a directory is refused.
        const auto status = std::filesystem::status(v, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            return "exists and is not a regular file: " + v;
        }
        return {};
    },
    "FILE", "WRITABLE_FILE");

// Digits only, so "-1" is refused instead of wrapping round to 2^64-1, and a seed too large for 64 bits is
// refused instead of clamped.
bool ParseSeed(const std::string& text, uint64_t& seed) {
    // The largest seed has 20 digits, so longer text is refused at once, even when it is padded
    // with zeros. A 20-digit number can still be too large: 18446744073709551616 passes here and
    // from_chars reports it as out of range.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return ec == std::errc() && end == text.data() + text.size();
}

// WIDTHxHEIGHT and nothing after it.
bool ParseWindowSize(const std::string& v, int& w, int& h) {
    int n = 0;
    char x = 0;
    // %n stores how many characters were read and is not counted in the 3. "1280x720" gives n = 8,
    // its full size; "1280x720p" also gives 8, but its size is 9. The limit of five digits keeps
    // each number within an int: in "123456x100" the sixth digit lands in x and is refused.
    if (std::sscanf(v.c_str(), "%5d%c%5d%n", &w, &x, &h, &n) != 3 || x != 'x' ||
        static_cast<size_t>(n) != v.size())
        return false;
    // w and h have already been written when this returns false, so a caller must not use them
    // then.
    return w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
    velmar::AppOptions options;
    CLI::App cli{"Velmar: a side-view platformer"};
    cli.add_option("--level", options.level, "start level N (1-24) without the transition screen")
        ->check(CLI::Range(1, 24));
    cli.add_option("--scene", options.sceneFile, "load any scene file (a test course) outside the build list")
        ->check(kRegularFile);
    cli.add_flag("--headless", options.headless, "run without a window (null renderer, silent audio)");
    // Kept so that --seconds can exclude it. Both fields stay 0 when no limit is asked for, which
    // is why neither flag accepts 0.
    auto* steps = cli.add_option("--steps", options.steps, "stop after K fixed steps")
                      ->check(Between(1, static_cast<double>(velmar::kMaxRunSteps), "--steps"));
    cli.add_option("--seconds", options.seconds, "stop after S seconds of play")
        ->check(Between(1e-3, velmar::kMaxRunSeconds, "--seconds"))
        ->excludes(steps);
    // The track's own seed and step length take over from the options. Its scene is used only when
    // neither --level nor --scene is given.
    cli.add_option("--input", options.inputTrack, "play a scripted input track")->check(kRegularFile);
    cli.add_option("--record", options.recordTrack, "record the input of this run to a track file")
        ->check(kWritableFile);
    // Held as text so that ParseSeed, not the library's number conversion, decides what is valid.
    std::string seed;
    cli.add_option("--seed", seed, "seed of the run's random generator (0 to 18446744073709551615)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                uint64_t s = 0;
                return ParseSeed(v, s)
                           ? std::string()
                           : "--seed must be a whole number from 0 to 18446744073709551615, got " + v;
            },
            "SEED", "SEED"));
    // With --headless this still opens an offscreen surface, and the run fails if none can be
    // created.
    cli.add_option("--screenshot", options.screenshot, "write a PNG of the last frame")->check(kWritableFile);
    cli.add_option("--data-dir", options.dataDir, "directory for progress and boards (default: $XDG_DATA_HOME/velmar)");
    cli.add_option("--cache-dir", options.cacheDir,
                   "directory for generated sounds and art kept between runs, - for none (default: "
                   "$XDG_CACHE_HOME/velmar)");
    auto* fixedStep =
        cli.add_option("--fixed-step", options.fixedStep, "fixed step length in seconds (default 0.02)")
            ->check(Between(velmar::kMinFixedStep, velmar::kMaxFixedStep, "--fixed-step"));
    cli.add_option("--report", options.reportFile, "write a JSON summary of the run")->check(kWritableFile);
    cli.add_option("--hash-trace", options.hashTraceFile,
                   "write the hero's state and the state hash after every step (to compare builds)")
        ->check(kWritableFile);
    // InstallServices picks the mixdown device whenever a path is set, without looking at
    // headless, so needs() is what ties --audio-out to headless runs.
    auto* headless = cli.get_option("--headless");
    cli.add_option("--audio-out", options.audioOut,
                   "headless: write what the mixer played to a WAV file (16-bit mono, 44.1 kHz)")
        ->check(kWritableFile)
        ->needs(headless);
    cli.add_option("--game-speed", options.gameSpeed,
                   "assist: run the game at this percentage of its speed (50-100; default: the setting)")
        ->check(CLI::Range(50, 100));
    // Opened before the first scene loads, so a path that can't be opened ends the run at once;
    // the --hash-trace file is written after the run.
    cli.add_option("--trace", options.traceFile,
                   "write the hero's state, the state hash and the level clock after every step (JSON lines)")
        ->check(kWritableFile);
    cli.add_option("--frame-rate", options.virtualFrameRate,
                   "virtual frame rate of headless runs (default 60)")
        ->check(Between(velmar::kMinFrameRate, velmar::kMaxFrameRate, "--frame-rate"));
    cli.add_option("--log-level", options.logLevel,
                   "lowest level of the log lines shown: info, warning or error (default warning)")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    std::string windowSize;
    cli.add_option("--window-size", windowSize, "window (or --screenshot) size in pixels, WIDTHxHEIGHT (default 1280x720)")
        ->check([](const std::string& v) -> std::string {
            int w = 0, h = 0;
            if (!ParseWindowSize(v, w, h))
                return "expected WIDTHxHEIGHT between 64x64 and 8192x8192, got " + v;
            return {};
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    // Counts the flag, not its value: an explicit 0.02 refuses a track recorded at 0.01, while
    // leaving the flag out follows that track.
    options.fixedStepGiven = fixedStep->count() > 0;
    // The result can be ignored, as the option's check accepted the same text during parsing.
    // Without the flag the defaults stay.
    if (!windowSize.empty()) ParseWindowSize(windowSize, options.windowWidth, options.windowHeight);
    if (!seed.empty()) ParseSeed(seed, options.seed);
    return velmar::RunApp(options);
}
