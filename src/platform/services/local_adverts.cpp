/*
 * Simulates rewarded adverts with timers and a panel built from the game's own UI objects. The
 * service and its adverts share one Core, which holds the time of the last frame, the live adverts
 * and the one that is showing. Load and Show only change state and set flags; OnFrameBegin then
 * updates the time, advances the live adverts, raises their events and last brings the panel into
 * line with Core. Events therefore reach the game from the frame hook, not from inside Load or
 * Show.
 */
#include "platform/services/local_adverts.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {

namespace {
// Listed in the order of the enumerators, so a new enumerator needs its name at the same position.
constexpr std::array<std::string_view, 3> kFillNames = {"Fill", "LoadFailure", "NoFill"};
constexpr std::array<std::string_view, 3> kViewerNames = {"Player", "WatchToEnd", "CloseEarly"};

class LocalRewardedAd;
}  // namespace

std::span<const std::string_view> EnumNames(LocalAdFill) { return kFillNames; }
std::span<const std::string_view> EnumNames(LocalAdViewer) { return kViewerNames; }

bool ParseLocalAdFill(std::string_view text, LocalAdFill& out) {
    if (text == "fill") {
        out = LocalAdFill::Fill;
    } else if (text == "load-failure") {
        out = LocalAdFill::LoadFailure;
    } else if (text == "no-fill") {
        out = LocalAdFill::NoFill;
    } else {
        return false;
    }
    return true;
}

// Shared between the service and its adverts, so either may go first without leaving a dangling pointer.
struct LocalAdvertService::Core {
    LocalAdvertSettings* settings = nullptr;  // null once the service is gone
    bool initialising = false;
    bool initialised = false;
    double initialiseAt = 0.0;
    double now = 0.0;  // real time at the last frame
    // Not owned: an advert adds itself when constructed and removes itself when destroyed.
    std::vector<LocalRewardedAd*> ads;
    LocalRewardedAd* showing = nullptr;
    double showStartedAt = 0.0;
    bool closeRequested = false;
    int loadsStarted = 0;
    int showsStarted = 0;
};

namespace {

using Core = LocalAdvertService::Core;

// Goes from Unloaded through Loading and Loaded to Showing and back to Unloaded, so each showing
// needs a load of its own. The shared Core stays valid when the advert outlives the service; Load
// then does nothing and Show only sets a flag.
class LocalRewardedAd final : public RewardedAd {
public:
    explicit LocalRewardedAd(std::shared_ptr<Core> core) : m_Core(std::move(core)) {
        m_Core->ads.push_back(this);
    }
    ~LocalRewardedAd() override {
        auto& ads = m_Core->ads;
        ads.erase(std::remove(ads.begin(), ads.end(), this), ads.end());
        // Without this the panel would stay up and later adverts could not show, as nothing else
        // would clear the pointer while the service lives.
        if (m_Core->showing == this) m_Core->showing = nullptr;
    }

    AdState GetState() const override { return m_State; }
    void SetEvents(RewardedAdEvents events) override { m_Events = std::move(events); }

    void Load() override {
        if (m_State != AdState::Unloaded || !m_Core->settings) return;
        m_State = AdState::Loading;
        // Measured from the last frame's time, not the moment of the call: with now at 2.0 and
        // loadSeconds 0.5, the load ends on the first frame at 2.5 or later.
        m_LoadDoneAt = m_Core->now + m_Core->settings->loadSeconds;
        ++m_Core->loadsStarted;
    }

    void Show() override {
        if (m_State != AdState::Loaded || m_Core->showing || !m_Core->settings) {
            // Raised by a later Advance. The state stays as it was, so an advert that is still
            // loading goes on loading.
            m_PendingFailedToShow = true;
            return;
        }
        m_State = AdState::Showing;
        m_Core->showing = this;
        m_Core->showStartedAt = m_Core->now;
        // A request left behind by an advert that was destroyed before acting on it must not close
        // this one.
        m_Core->closeRequested = false;
        ++m_Core->showsStarted;
        m_PendingShown = true;
        char line[96];
        std::snprintf(line, sizeof line, "Local advert: showing, countdown %.1f s",
                      m_Core->settings->countdownSeconds);
        Log::Info(line);
    }

    // Advances this advert to `now`; the events it raises are collected first and raised afterwards, so a
    // handler that destroys the advert cannot pull the state out from under this function.
    std::vector<std::function<void()>> Advance() {
        std::vector<std::function<void()>> out;
        auto add = [&](const std::function<void()>& f) {
            // Handlers are copied into the list, so they stay callable even if one of them
            // destroys the advert and m_Events with it. Unset handlers are left out.
            if (f) out.push_back(f);
        };
        const LocalAdvertSettings& s = *m_Core->settings;
        if (m_PendingFailedToShow) {
            m_PendingFailedToShow = false;
            add(m_Events.failedToShow);
        }
        if (m_PendingShown) {
            m_PendingShown = false;
            add(m_Events.shown);
        }
        // The 1e-9 absorbs rounding in sums of seconds, which could otherwise cost one more frame.
        if (m_State == AdState::Loading && m_Core->now + 1e-9 >= m_LoadDoneAt) {
            if (s.fill == LocalAdFill::Fill) {
                m_State = AdState::Loaded;
                add(m_Events.loaded);
            } else {
                m_State = AdState::Unloaded;
                Log::Info(s.fill == LocalAdFill::NoFill ? "Local advert: no fill"
                                                        : "Local advert: load failed");
                add(m_Events.failedToLoad);
            }
        }
        if (m_State == AdState::Showing) {
            // With a countdown of 5.0 and an early close at 1.0, a CloseEarly showing ends at 1.0
            // with countdownDone false, so closed is raised without userRewarded.
            const double shownFor = m_Core->now - m_Core->showStartedAt;
            const bool countdownDone = shownFor + 1e-9 >= s.countdownSeconds;
            bool close = m_Core->closeRequested;
            if (s.viewer == LocalAdViewer::WatchToEnd && countdownDone) close = true;
            if (s.viewer == LocalAdViewer::CloseEarly && shownFor + 1e-9 >= s.closeEarlyAfterSeconds)
                close = true;
            // Left to the player, the panel closes itself when the countdown has run out.
            if (s.viewer == LocalAdViewer::Player && countdownDone) close = true;
            if (close) {
                // State and Core are reset before the handlers run, so a closed handler may call
                // Load again or show another loaded advert. The reward is queued ahead of the
                // close, so that handler can already know whether it was earned.
                m_State = AdState::Unloaded;
                m_Core->showing = nullptr;
                m_Core->closeRequested = false;
                if (countdownDone) add(m_Events.userRewarded);
                add(m_Events.closed);
            }
        }
        return out;
    }

private:
    std::shared_ptr<Core> m_Core;
    RewardedAdEvents m_Events;
    AdState m_State = AdState::Unloaded;
    double m_LoadDoneAt = 0.0;
    bool m_PendingShown = false;
    bool m_PendingFailedToShow = false;
};

}  // namespace

LocalAdvertService::LocalAdvertService(LocalAdvertSettings settings)
    : m_Settings(std::move(settings)), m_Core(std::make_shared<Core>()) {
    m_Core->settings = &m_Settings;
}

LocalAdvertService::~LocalAdvertService() {
    // Tells surviving adverts that the service is gone, since m_Settings, which this points to, is
    // about to be destroyed.
    m_Core->settings = nullptr;
    m_Core->showing = nullptr;
}

void LocalAdvertService::Initialise() {
    if (m_Core->initialised || m_Core->initialising) return;
    m_Core->initialising = true;
    m_Core->initialiseAt = m_Core->now + m_Settings.initialiseSeconds;
}

bool LocalAdvertService::IsInitialised() const { return m_Core->initialised; }

// Null, with a warning, for any id other than the configured one. The caller owns the advert; Core
// keeps only a raw pointer to it.
std::unique_ptr<RewardedAd> LocalAdvertService::CreateRewardedAd(std::string_view adUnitId) {
    if (adUnitId.empty() || adUnitId != m_Settings.adUnitId) {
        Log::Warning("Local advert: no ad unit \"" + std::string(adUnitId) + "\" (this backend serves \"" +
                  m_Settings.adUnitId + "\")");
        return nullptr;
    }
    return std::make_unique<LocalRewardedAd>(m_Core);
}

bool LocalAdvertService::IsPanelShown() const { return m_Core->showing != nullptr; }

double LocalAdvertService::GetCountdownRemaining() const {
    if (!m_Core->showing) return 0.0;
    return std::max(0.0, m_Settings.countdownSeconds - (m_Core->now - m_Core->showStartedAt));
}

void LocalAdvertService::ClosePanel() {
    if (m_Core->showing) m_Core->closeRequested = true;
}

int LocalAdvertService::GetLoadsStarted() const { return m_Core->loadsStarted; }
int LocalAdvertService::GetShowsStarted() const { return m_Core->showsStarted; }

void LocalAdvertService::OnFrameBegin(Engine& engine) {
    m_Core->now = engine.GetClock().GetRealTime();
    if (m_Core->initialising && m_Core->now + 1e-9 >= m_Core->initialiseAt) {
        m_Core->initialising = false;
        m_Core->initialised = true;
    }
    // Adverts created or destroyed by a handler are seen next frame; destroyed ones are skipped now.
    const std::vector<LocalRewardedAd*> ads = m_Core->ads;
    for (LocalRewardedAd* ad : ads) {
        if (std::find(m_Core->ads.begin(), m_Core->ads.end(), ad) == m_Core->ads.end()) continue;
        for (auto& event : ad->Advance()) event();
    }
    // Comes last so that the panel reflects what the handlers just did: an advert that closed this
    // frame loses its panel in the same frame.
    UpdatePanel(engine);
}

void LocalAdvertService::UpdatePanel(Engine& engine) {
    if (!IsPanelShown()) {
        if (SceneObject* panel = m_Panel.Get()) panel->Destroy();
        m_Panel.Reset();
        return;
    }
    // If a handler starts another showing in the frame where one ends, the existing panel is
    // reused and only its countdown text changes.
    if (!m_Panel) {
        Scene& scene = engine.GetActiveScene();
        SceneObject* root = scene.CreateObject("LocalAdvertPanel");
        // Above every game canvas, and kept if the game loads a scene while the advert shows.
        root->SetPersistent(true);
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->m_SortOrder = 1000;
        SceneObject* back = scene.CreateObject("AdvertBackground", root);
        back->AddComponent<RectTransform>()->StretchToParent();
        back->AddComponent<UiImage>()->m_Color = Color{0.05f, 0.05f, 0.08f, 0.96f};
        SceneObject* text = scene.CreateObject("AdvertCountdown", root);
        auto* textRect = text->AddComponent<RectTransform>();
        textRect->SetSize({800.0f, 120.0f});
        auto* label = text->AddComponent<UiText>();
        label->m_FontSize = 48.0f;
        label->m_Alignment = UiTextAnchor::MiddleCenter;
        SceneObject* close = scene.CreateObject("AdvertCloseButton", root);
        auto* closeRect = close->AddComponent<RectTransform>();
        closeRect->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
        closeRect->m_Pivot = {1.0f, 1.0f};
        closeRect->SetAnchoredPosition({-24.0f, -24.0f});
        closeRect->SetSize({160.0f, 64.0f});
        close->AddComponent<UiImage>();
        auto* button = close->AddComponent<Button>();
        // The listener holds Core weakly, so a panel that is still in the scene does not keep Core
        // alive, and a click after Core is gone does nothing.
        std::weak_ptr<Core> core = m_Core;
        button->AddClickListener(*button, [core] {
            if (auto c = core.lock(); c && c->showing) c->closeRequested = true;
        });
        SceneObject* closeLabel = scene.CreateObject("AdvertCloseLabel", close);
        closeLabel->AddComponent<RectTransform>()->StretchToParent();
        auto* closeText = closeLabel->AddComponent<UiText>();
        closeText->SetText("Close");
        closeText->m_Alignment = UiTextAnchor::MiddleCenter;
        m_Panel = root;
        m_CountdownText = text;
    }
    if (SceneObject* text = m_CountdownText.Get()) {
        if (auto* label = text->GetComponent<UiText>()) {
            const double left = GetCountdownRemaining();
            char line[96];
            if (left > 0.0) {
                // Rounds up to whole seconds: 4.2 left gives 5.199 and shows 5, while exactly 5.0
                // gives 5.999 and also shows 5.
                std::snprintf(line, sizeof line, "Advert - reward in %d s", static_cast<int>(left + 0.999));
            } else {
                std::snprintf(line, sizeof line, "Reward earned");
            }
            label->SetText(line);
        }
    }
}

}  // namespace velmar
