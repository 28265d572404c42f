#pragma once
// The rewarded advert behind the continue panel (RewardedAds, on child 0 of the persistent stopwatch) and
// the panel's continue button (AdHelper).
#include <memory>
#include <string>

#include "platform/component.hpp"
#include "platform/scene.hpp"
#include "platform/services/advert_service.hpp"

namespace velmar {

class RewardedAds : public Component {
public:
    static Ref<RewardedAds> instance;

    // Shows the advert if one is loaded; otherwise nothing happens.
    void ShowAd();
    // Starts a load unless an advert is loaded, loading or showing.
    void EnsureLoading();
    AdState GetAdState() const;
    bool HasAdvert() const { return m_Ad != nullptr; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnDestroy() override;

    // Ad-unit identifiers per platform.
    std::string androidAdUnitId;
    std::string iosAdUnitId;
    std::string desktopAdUnitId = "local-rewarded";
    bool rewardedAdLoaded = false;

private:
    Sequence SetUp();
    Sequence WaitForLoad();
    void OnClosed();

    std::unique_ptr<RewardedAd> m_Ad;
};

class AdHelper : public Component {
public:
    // The continue button's action.
    void ShowRewarded();
    // Hides the loading screen's tip pictures (the children of child 4).
    void SetTipImageFalse();
    // The continue panel was just shown: start a load if none is under way and refresh the button.
    void OnContinuePanelShown();
    // Whether the continue button is interactable.
    bool IsContinueAvailable() const { return m_ContinueAvailable; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    Ref<SceneObject> continueBtn;

private:
    void SetContinueAvailable(bool available);

    bool m_ContinueAvailable = false;
};

}  // namespace velmar
