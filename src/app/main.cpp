// velmar: the game. With no arguments it opens the window at the main menu; see --help for headless runs.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/app.hpp"

int main(int argc, char** argv) {
    velmar::AppOptions options;
    CLI::App cli{"Velmar: a side-view platformer"};
    cli.add_option("--level", options.level, "start level N (1-24) without the transition screen")
        ->check(CLI::Range(1, 24));
    cli.add_option("--scene", options.sceneFile, "load any scene file (a test course) outside the build list")
        ->check(CLI::ExistingFile);
    cli.add_flag("--headless", options.headless, "run without a window (null renderer, silent audio)");
    auto* steps = cli.add_option("--steps", options.steps, "stop after K fixed steps")->check(CLI::PositiveNumber);
    cli.add_option("--seconds", options.seconds, "stop after S seconds of play")
        ->check(CLI::PositiveNumber)
        ->excludes(steps);
    cli.add_option("--input", options.inputTrack, "play a scripted input track")->check(CLI::ExistingFile);
    cli.add_option("--record", options.recordTrack, "record the input of this run to a track file");
    cli.add_option("--seed", options.seed, "seed of the run's random generator");
    cli.add_option("--screenshot", options.screenshot, "write a PNG of the last frame");
    cli.add_option("--data-dir", options.dataDir, "directory for progress and boards (default: $XDG_DATA_HOME/velmar)");
    cli.add_option("--fixed-step", options.fixedStep, "fixed step length in seconds (default 0.02)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--report", options.reportFile, "write a JSON summary of the run");
    cli.add_option("--frame-rate", options.virtualFrameRate, "virtual frame rate of headless runs (default 60)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--log-level", options.logLevel,
                   "lowest level of the log lines shown: info, warning or error (default warning)")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    std::string windowSize;
    cli.add_option("--window-size", windowSize, "window (or --screenshot) size in pixels, WIDTHxHEIGHT (default 1280x720)")
        ->check([](const std::string& v) -> std::string {
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 ||
                h > 8192) {
                return "expected WIDTHxHEIGHT between 64x64 and 8192x8192, got " + v;
            }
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
    if (!windowSize.empty()) {
        char x = 0;
        std::sscanf(windowSize.c_str(), "%d%c%d", &options.windowWidth, &x, &options.windowHeight);
    }
    return velmar::RunApp(options);
}
