#pragma once
// The local advert backend: it serves one ad unit with a full-screen countdown panel instead of a network
// advert. Loading and the countdown run in real time, so they go on while the game is paused. Tests and
// manual checks pick the outcome with the switches in LocalAdvertSettings.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/handle.hpp"
#include "platform/scene.hpp"
#include "platform/services/advert_service.hpp"

namespace velmar {

// What a load gives.
enum class LocalAdFill { Fill, LoadFailure, NoFill };
// Who ends a showing: the player (the countdown runs out, or the panel's close button), or a scripted viewer.
enum class LocalAdViewer { Player, WatchToEnd, CloseEarly };

std::span<const std::string_view> EnumNames(LocalAdFill);
std::span<const std::string_view> EnumNames(LocalAdViewer);
// "fill", "load-failure", "no-fill"; false for anything else.
bool ParseLocalAdFill(std::string_view text, LocalAdFill& out);

struct LocalAdvertSettings {
    // The one ad unit this backend serves; the game's desktop ad-unit setting names it.
    std::string adUnitId = "local-rewarded";
    AdPlatform platform = AdPlatform::Desktop;
    double initialiseSeconds = 0.1;
    double loadSeconds = 0.5;
    double countdownSeconds = 5.0;
    // A scripted early close happens this long after the panel shows.
    double closeEarlyAfterSeconds = 1.0;
    LocalAdFill fill = LocalAdFill::Fill;
    LocalAdViewer viewer = LocalAdViewer::Player;
};

class LocalAdvertService final : public AdvertService {
public:
    explicit LocalAdvertService(LocalAdvertSettings settings = {});
    ~LocalAdvertService() override;

    AdPlatform GetPlatform() const override { return m_Settings.platform; }
    void Initialise() override;
    bool IsInitialised() const override;
    std::unique_ptr<RewardedAd> CreateRewardedAd(std::string_view adUnitId) override;

    // Switches, changeable at any time; a change applies to the next load or showing.
    LocalAdvertSettings& Settings() { return m_Settings; }

    // The panel.
    bool IsPanelShown() const;
    // Seconds of countdown left on the panel (0 when none is shown).
    double GetCountdownRemaining() const;
    // The panel's close button (an object named "AdvertCloseButton"): ends the showing now; the reward is
    // given only if the countdown ran out.
    void ClosePanel();

    // For tests.
    int GetLoadsStarted() const;
    int GetShowsStarted() const;

    void OnFrameBegin(Engine& engine) override;

    struct Core;

private:
    // The full-screen panel follows the showing: made when one starts, removed when it ends.
    void UpdatePanel(Engine& engine);

    LocalAdvertSettings m_Settings;
    std::shared_ptr<Core> m_Core;
    Ref<SceneObject> m_Panel;
    Ref<SceneObject> m_CountdownText;
};

}  // namespace velmar
