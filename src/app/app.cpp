#include "app/app.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_verifier.hpp"
#include "character/hero_report.hpp"
#include "game/build_list.hpp"
#include "game/flow_report.hpp"
#include "game/game_prefs.hpp"
#include "game/game_settings.hpp"
#include "game/progress.hpp"
#include "game/run_archive.hpp"
#include "game/run_recorder.hpp"
#include "input/input_recording.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/clip_cache.hpp"
#include "platform/audio/mixdown_audio_device.hpp"
#include "platform/content_cache.hpp"
#include "platform/engine.hpp"
#include "platform/file_io.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/device_input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/render_service.hpp"
#include "platform/run_report.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/services/desktop_url_opener.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/services/local_game_services.hpp"
#include "platform/ui/debug_gui.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/window/application_pause_relay.hpp"
#include "platform/window/window.hpp"
#include "services/game_services.hpp"
#include "services/social_media_manager.hpp"

#ifndef VELMAR_CONTENT_DIR
#define VELMAR_CONTENT_DIR "content"
#endif

namespace velmar {
namespace {

std::string ShortNumber(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

// Reminders kept in the data directory and shown on the desktop (headless: only logged), and the menu's
// links opened in the desktop's browser.
void InstallNotificationsAndLinks(Engine& engine, const std::filesystem::path& dataPath, bool headless) {
    std::unique_ptr<NotificationDisplay> display;
    if (headless) {
        display = std::make_unique<LoggedNotificationDisplay>("a headless run shows no desktop notifications");
    } else {
        DesktopNotificationSettings settings;
        if (!dataPath.empty()) settings.iconDir = dataPath / "icons";
        display = std::make_unique<FreedesktopNotificationDisplay>(std::move(settings));
    }
    engine.AddService<NotificationService>(std::make_unique<LocalNotifications>(dataPath, std::move(display)));
    DesktopUrlOpenerSettings links;
    links.allowedHosts = SocialLinkHosts();
    engine.AddService<UrlOpener>(std::make_unique<DesktopUrlOpener>(std::move(links)));
}

// Every engine and game service a run needs, in the order their per-step hooks must run.
std::optional<RunSetup> InstallServices(Engine& engine, const AppOptions& options) {
    RunSetup run;
    // A board's re-simulation keeps nothing: no data directory (empty).
    std::filesystem::path dataPath;
    if (options.verification) {
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    } else {
        std::optional<std::filesystem::path> dataDir;
        if (!options.dataDir.empty()) dataDir = std::filesystem::path(options.dataDir);
        dataPath = UserDataDirectory(dataDir);
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(OpenPrefsStore(dataPath)));
        // The assist's game speed: the stored setting, or this run's.
        ApplyGameSpeed(engine, options.gameSpeed > 0 ? options.gameSpeed : ReadGameSpeed(*FindPrefs(engine)));
        auto boards = std::make_unique<LocalGameServices>(dataPath, MakeGameServicesCatalogue());
        // The local board keeps a time only once the game has re-simulated its run from the track.
        boards->SetVerifier([](const ScoreSubmission& submission) { return VerifySubmittedRun(submission); });
        engine.AddService<GameServicesClient>(std::move(boards));
        engine.AddService<RunArchive>(
            std::make_unique<RunArchive>(OpenPrefsStore(dataPath, kRunArchiveFile)));
    }

    if (!options.inputTrack.empty() || options.replayTrack) {
        std::string error;
        std::optional<InputTrack> track = options.replayTrack
                                              ? std::optional<InputTrack>(*options.replayTrack)
                                              : ReadTrack(options.inputTrack, &error);
        if (!track) {
            Log::Error(error);
            return std::nullopt;
        }
        // A replay must run with the seed and step length it was recorded with; a step length asked for on
        // the command line that differs would silently give another run.
        if (options.fixedStepGiven && track->fixedStep != options.fixedStep) {
            Log::Error(options.inputTrack + ": the track was recorded with fixed_step " +
                       ShortNumber(track->fixedStep) + " s, not the --fixed-step " +
                       ShortNumber(options.fixedStep) + " given; leave --fixed-step out to replay it");
            return std::nullopt;
        }
        if (track->fixedStep != engine.GetClock().GetFixedStep()) {
            Log::Info("Using the track's fixed step " + ShortNumber(track->fixedStep));
            if (!engine.GetClock().SetFixedStep(track->fixedStep)) {
                Log::Error(options.inputTrack + ": fixed_step is out of range");
                return std::nullopt;
            }
        }
        engine.GetRandom().Seed(track->seed);
        // A run recorded from the middle of a session starts where it began, with the same clocks.
        engine.GetClock().StartAfterStep(static_cast<uint64_t>(track->firstStep - 1));
        auto device = std::make_unique<ScriptedInputDevice>(std::move(*track));
        run.scripted = device.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    } else {
        BindingTable bindings = BindingTable::Defaults();
        bindings.ApplyFile(UserBindingsFile());
        auto device = std::make_unique<DeviceInput>(std::move(bindings));
        run.liveInput = device.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    }
    // Generated sounds and art come from the cache when this build made them before.
    const ContentCache cache(options.cacheDir == "-"    ? std::filesystem::path()
                             : options.cacheDir.empty() ? ContentCache::UserCacheDirectory()
                                                        : std::filesystem::path(options.cacheDir));
    engine.Art().UseCache(cache);
    // The synthesised sounds, also headless: a silent device still times its voices, and a clip it lacks is
    // an error. --audio-out records what a sound card would have played.
    std::unique_ptr<AudioDevice> audio;
    if (!options.audioOut.empty()) {
        auto mixdown = std::make_unique<MixdownAudioDevice>();
        run.mixdown = mixdown.get();
        audio = std::move(mixdown);
    } else {
        audio = AudioDevice::Create(options.headless);
    }
    for (AudioClip& clip : CachedDefaultClips(cache)) audio->AddClip(std::move(clip));
    engine.AddService<AudioService>(std::make_unique<AudioService>(std::move(audio)));
    // Before the first scene, so its canvases and debug overlays find their services.
    UseUi(engine);
    // Debug overlays draw with Dear ImGui in a window; headless the same drawers run without it.
    UseDebugGui(engine, /*useImGui=*/!options.headless);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    InstallNotificationsAndLinks(engine, dataPath, options.headless || options.verification);
    // Every attempt at a level is recorded for its splits, its ghost and the board (not a board's own
    // replay).
    if (!options.verification) {
        const uint64_t seed = run.scripted ? run.scripted->Track().seed : options.seed;
        engine.AddService<InputLatchObserver>(std::make_unique<RunRecorder>(seed));
    }
    auto& reporter = engine.AddService<RunReporter>(std::make_unique<FlowRunReporter>());
    if (!options.hashTraceFile.empty())
        static_cast<FlowRunReporter&>(reporter).GetHeroReporter().KeepTrace(true);
    if (!options.traceFile.empty()) {
        auto trace = std::make_unique<StreamingFileReplacer>();
        std::string error;
        if (!trace->Open(options.traceFile, error)) {
            Log::Error("Cannot write the trace " + error);
            return std::nullopt;
        }
        static_cast<FlowRunReporter&>(reporter).TraceTo(std::move(trace));
    }
    return run;
}

// Device events go to the game's input, to the UI, to the debug overlay and to the application-pause relay.
class EventFanOut final : public DeviceEventSink {
public:
    explicit EventFanOut(std::vector<DeviceEventSink*> sinks) : m_Sinks(std::move(sinks)) {}
    void OnDeviceEvent(const DeviceEvent& event) override {
        for (DeviceEventSink* sink : m_Sinks)
            if (sink) sink->OnDeviceEvent(event);
    }

private:
    std::vector<DeviceEventSink*> m_Sinks;
};

// How long a replay that ends at the finish runs on for the transition to the results scene.
constexpr double kResultsWaitSeconds = 10.0;

// Frames drawn after a headless run ends on the results scene, before its --screenshot, so that scene has
// appeared.
constexpr int kScreenshotSettleFrames = 45;

// A window (or, headless, an offscreen surface for --screenshot) and the render pass that draws into it.
std::unique_ptr<Window> OpenWindow(Engine& engine, bool offscreen, int width, int height) {
    WindowOptions wo;
    wo.offscreen = offscreen;
    wo.width = width;
    wo.height = height;
    std::unique_ptr<Window> window = Window::Create(wo);
    if (!window) return nullptr;
    auto& render = engine.AddService<RenderService>(
        std::make_unique<RenderService>(window->GetRenderer(), engine.Art()));
    if (UiSystem* ui = UiSystem::Find(engine)) {
        ui->AttachRenderer(window->GetRenderer());
        render.AddOverlay([ui](DrawList& list, int width, int height) {
            ui->SetScreenSize(width, height);
            ui->Draw(list);
        });
    }
    // Over the game's UI.
    if (DebugGuiLayer* debug = DebugGuiLayer::Find(engine)) {
        Renderer& renderer = window->GetRenderer();
        render.AddOverlay([debug, &renderer](DrawList& list, int width, int height) {
            debug->SetScreenSize(width, height);
            debug->RunPass();
            debug->Draw(list, renderer);
        });
    }
    return window;
}

uint64_t StepLimit(const AppOptions& options, const Engine& engine, const RunSetup& run) {
    const double step = engine.GetClock().GetFixedStep();
    const int64_t most = kMaxRunSteps;
    // Counted from where the run starts (a replay of a level entered after the menu starts late).
    const uint64_t start = engine.GetClock().GetStepCount();
    if (options.steps > 0) return start + static_cast<uint64_t>(std::min(options.steps, most));
    if (options.seconds > 0.0) {
        return start + static_cast<uint64_t>(std::clamp<double>(std::llround(options.seconds / step), 1.0,
                                                                static_cast<double>(most)));
    }
    // A replay without a limit runs to the end of its track.
    if (run.scripted) {
        return static_cast<uint64_t>(
            std::clamp<int64_t>(run.scripted->Track().EndStep() - 1, 0, static_cast<int64_t>(start) + most));
    }
    return start + static_cast<uint64_t>(std::llround(60.0 / step));
}

// Where a replay started without --level or --scene goes: the scene its track's header names.
struct TrackScene {
    int level = 0;        // 1..24: started as --level starts it
    int buildIndex = -1;  // another scene of the build list (the menu, the results)
    std::string file;     // a scene file outside the build list
};

// A build list name ("level03", "menu"), a scene file path (as given, else from the content tree's parent,
// where the repository's tracks name their courses from), or a course name (content/scenes/NAME.json).
std::optional<TrackScene> FindTrackScene(const Engine& engine, const std::string& scene, std::string& error) {
    TrackScene target;
    const int index = engine.FindBuildIndex(scene);
    if (index >= 0) {
        const int level = index - kFirstLevelBuildIndex + 1;
        if (level >= 1 && level <= kLevelCount) {
            target.level = level;
        } else {
            target.buildIndex = index;
        }
        return target;
    }
    const std::filesystem::path content(VELMAR_CONTENT_DIR);
    std::vector<std::filesystem::path> candidates;
    if (scene.find('/') != std::string::npos || scene.ends_with(".json")) {
        candidates.push_back(scene);
        if (std::filesystem::path(scene).is_relative()) candidates.push_back(content.parent_path() / scene);
    } else {
        candidates.push_back(content / "scenes" / (scene + ".json"));
    }
    for (const std::filesystem::path& file : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            target.file = file.string();
            return target;
        }
    }
    error = "the track's scene \"" + scene + "\" is no scene of the game and no scene file (tried " +
            candidates.front().string() + ")";
    return std::nullopt;
}

}  // namespace

std::optional<RunSetup> PrepareRun(Engine& engine, const AppOptions& options) {
    if (!engine.GetClock().SetFixedStep(options.fixedStep)) {
        Log::Error("--fixed-step must be a positive number of seconds, got " +
                   std::to_string(options.fixedStep));
        return std::nullopt;
    }
    engine.GetRandom().Seed(options.seed);
    engine.SetBuildList(GameBuildList(std::string(VELMAR_CONTENT_DIR) + "/scenes"));
    // Templates from the same content tree as the scenes, whatever the working directory.
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    std::optional<RunSetup> run = InstallServices(engine, options);
    if (!run) return std::nullopt;

    std::string sceneFile = options.sceneFile;
    int level = options.level;
    int buildIndex = 0;
    if (sceneFile.empty() && level == 0 && run->scripted) {
        // A replay on its own plays the scene it was recorded in.
        std::string error;
        const std::optional<TrackScene> target = FindTrackScene(engine, run->scripted->Track().scene, error);
        if (!target) {
            Log::Error(options.inputTrack + ": " + error);
            return std::nullopt;
        }
        sceneFile = target->file;
        level = target->level;
        if (target->buildIndex >= 0) buildIndex = target->buildIndex;
    }
    bool loaded = false;
    if (!sceneFile.empty()) {
        loaded = engine.LoadSceneFile(sceneFile);
    } else if (level > 0) {
        // As the level selection starts it, so that the finish and the results credit this level.
        if (PrefsStore* prefs = FindPrefs(engine)) prefs->SetInt(prefkey::kLevelAt, level + 1);
        // And signed in to the game services as the menu does, so the results put the time on the board.
        if (GameServicesClient* client = engine.GetService<GameServicesClient>()) {
            client->Activate();
            client->Authenticate(nullptr);
        }
        loaded = engine.LoadScene(level + 1);
    } else {
        loaded = engine.LoadScene(buildIndex);
    }
    if (!loaded) return std::nullopt;
    return run;
}

void RunHeadless(Engine& engine, const AppOptions& options, const RunSetup& run, bool picture) {
    const RunReporter* reporter = engine.GetService<RunReporter>();
    // Headless runs use a virtual clock: the same steps and frames on every machine.
    const double frameDelta = 1.0 / options.virtualFrameRate;
    uint64_t stepLimit = StepLimit(options, engine, run);
    // A replay that reaches the finish as its track ends runs on (no input) until the results are stored.
    const bool explicitLimit = options.steps > 0 || options.seconds > 0.0;
    const uint64_t finishLimit =
        stepLimit +
        static_cast<uint64_t>(std::llround(kResultsWaitSeconds / engine.GetClock().GetFixedStep()));
    // A paused game (the continue panel) runs no steps: the virtual clock still ends the run, 30 s of
    // real time after the steps would have (at the assist's game speed they take longer).
    const uint64_t frameLimit = static_cast<uint64_t>(std::llround(
        (static_cast<double>(explicitLimit ? stepLimit : finishLimit) * engine.GetClock().GetFixedStep() /
             static_cast<double>(engine.GetClock().GetGameSpeed()) +
         30.0) /
        frameDelta));
    for (uint64_t frame = 0; frame < frameLimit; ++frame) {
        if (engine.GetClock().GetStepCount() >= stepLimit) {
            if (explicitLimit || !reporter || !reporter->IsFinishing() || stepLimit >= finishLimit) break;
            stepLimit = finishLimit;
        }
        // A picture is of the last step as it was simulated: the frame that runs it ends at its time, so
        // nothing is drawn ahead of it (the hero and the camera extrapolate by the time past the step).
        const double delta =
            picture ? FrameDeltaEndingAtStep(engine.GetClock(), frameDelta, stepLimit) : frameDelta;
        engine.RunFrame(delta, stepLimit);
        if (reporter && reporter->RunIsOver()) break;
    }
    // A picture of a finished run shows the results scene it ended in: a few more frames, and no more
    // steps. Any other run's picture is the frame that drew its last step, so a one-shot animation (a
    // dash, a double jump) started there is still on screen.
    if (picture && reporter && reporter->RunIsOver()) {
        const uint64_t done = engine.GetClock().GetStepCount();
        for (int frame = 0; frame < kScreenshotSettleFrames; ++frame) engine.RunFrame(frameDelta, done);
    }
}

double FrameDeltaEndingAtStep(const Clock& clock, double frameDelta, uint64_t step) {
    const double scale = static_cast<double>(clock.GetTimeScale()) * static_cast<double>(clock.GetGameSpeed());
    const double end = static_cast<double>(step) * clock.GetFixedStep();
    const double now = clock.GetFrameTime();
    const double advance = std::min(frameDelta, kMaxFrameDelta) * scale;
    // Paused, or the step is not reached in this frame (or was passed already): the frame as it is.
    if (!(scale > 0.0) || now >= end || now + advance < end) return frameDelta;
    return (end - now) / scale;
}

namespace {

// The whole run; every way out returns its exit code.
int RunGame(const AppOptions& options) {
    Engine engine;
    if (!engine.GetClock().SetFixedStep(options.fixedStep) || !(options.virtualFrameRate >= kMinFrameRate) ||
        !(options.virtualFrameRate <= kMaxFrameRate)) {
        Log::Error("--fixed-step or --frame-rate is out of range");
        return 2;
    }
    std::optional<RunSetup> run = PrepareRun(engine, options);
    if (!run) return 1;
    if (!options.recordTrack.empty()) {
        run->recording = &engine.AddService<InputRecording>(std::make_unique<InputRecording>(
            engine.GetActiveScene().GetName(), options.seed, engine.GetClock().GetFixedStep(),
            static_cast<int64_t>(engine.GetClock().GetStepCount()) + 1));
    }

    std::unique_ptr<Window> window;
    if (!options.headless || !options.screenshot.empty()) {
        window = OpenWindow(engine, options.headless, options.windowWidth, options.windowHeight);
        if (!window) {
            Log::Error(options.headless ? "Cannot draw the --screenshot: no offscreen GL context"
                                        : "Cannot open the game window (try --headless)");
            return 1;
        }
    }
    if (options.headless) {
        RunHeadless(engine, options, *run, window && !options.screenshot.empty());
    } else {
        // The window runs on the real clock until it is closed (or a given --steps / --seconds limit).
        const bool limited = options.steps > 0 || options.seconds > 0.0;
        const uint64_t stepLimit = limited ? StepLimit(options, engine, *run) : 0;
        // A window that loses the focus or is minimised pauses the application (a level's pause menu opens).
        ApplicationPauseRelay pauseRelay(engine);
        EventFanOut sink({run->liveInput, UiSystem::Find(engine), DebugGuiLayer::Find(engine), &pauseRelay});
        auto last = std::chrono::steady_clock::now();
        while (true) {
            if (run->liveInput) run->liveInput->BeginFrame();
            if (!window->PumpEvents(sink)) break;
            const auto now = std::chrono::steady_clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            window->GetRenderer().SetViewport(window->Width(), window->Height());
            engine.RunFrame(dt, limited ? stepLimit : UINT64_MAX);
            window->Present();
            if (limited && engine.GetClock().GetStepCount() >= stepLimit) break;
        }
    }
    int rc = 0;
    // The renderer reports why; the record and the report are still written.
    if (window && !options.screenshot.empty() && !window->GetRenderer().Screenshot(options.screenshot))
        rc = 1;
    engine.SendApplicationQuit();
    if (run->recording && !run->recording->Save(options.recordTrack)) rc = 1;
    if (!options.reportFile.empty() && !WriteRunReport(options.reportFile, CollectRunReport(engine))) rc = 1;
    if (run->mixdown) {
        std::string error;
        if (!run->mixdown->WriteWav(options.audioOut, error)) {
            Log::Error("Cannot write the audio " + error);
            rc = 1;
        }
    }
    if (auto* flow = dynamic_cast<FlowRunReporter*>(engine.GetService<RunReporter>())) {
        std::string error;
        if (!flow->FinishTrace(error)) {
            Log::Error("Cannot write the trace " + error);
            rc = 1;
        }
    }
    if (!options.hashTraceFile.empty()) {
        const auto* flow = dynamic_cast<const FlowRunReporter*>(engine.GetService<RunReporter>());
        std::string error;
        if (flow && !WriteFileReplacing(options.hashTraceFile, flow->GetHeroReporter().GetTrace(), error)) {
            Log::Error("Cannot write the hash trace " + error);
            rc = 1;
        }
    }
    return rc;
}

}  // namespace

int RunApp(const AppOptions& options) {
    Log::SetEchoToStderr(true);
    Log::SetEchoLevel(Log::ParseLevel(options.logLevel).value_or(LogLevel::Warning));
    const int rc = RunGame(options);
    Log::Flush();
    return rc;
}

}  // namespace velmar
