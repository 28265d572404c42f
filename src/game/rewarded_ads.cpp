#include "game/rewarded_ads.hpp"

#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"
#include "game/ui_bridge.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {

Ref<RewardedAds> RewardedAds::instance;
VELMAR_CLASS_WIDE_FIELD(RewardedAds::instance);

// ---- RewardedAds ----

void RewardedAds::Reflect(FieldVisitor& v) {
    v.Field("androidAdUnitId", androidAdUnitId);
    v.Field("iosAdUnitId", iosAdUnitId);
    v.Field("desktopAdUnitId", desktopAdUnitId);
    v.Field("rewardedAdLoaded", rewardedAdLoaded);
}

void RewardedAds::OnFirstStep() {
    // A later copy of the stopwatch destroys itself when it starts: its advert must not take over from the
    // one on the surviving stopwatch, and must not set up an advert of its own.
    SceneObject* parent = GetSceneObject().GetParent();
    LevelTimer* parentTimer = parent ? parent->GetComponent<LevelTimer>() : nullptr;
    LevelTimer* surviving = LevelTimer::levelTime.Get();
    const bool onDuplicate = parentTimer && surviving && parentTimer != surviving;
    if (onDuplicate || (!parentTimer && instance)) return;
    instance = this;
    StartSequence(SetUp());
}

void RewardedAds::OnDestroy() {
    if (instance == this) instance.Reset();
}

Sequence RewardedAds::SetUp() {
    AdvertService* service = GetEngine().GetService<AdvertService>();
    if (!service) {
        Log::Warning("No advert service: continuing after a death is not offered");
        co_return;
    }
    service->Initialise();
    while (!service->IsInitialised()) co_await NextFrame{};
    const std::string* unit = &desktopAdUnitId;
    if (service->GetPlatform() == AdPlatform::Android) unit = &androidAdUnitId;
    if (service->GetPlatform() == AdPlatform::Ios) unit = &iosAdUnitId;
    m_Ad = service->CreateRewardedAd(*unit);
    if (!m_Ad) {
        Log::Warning("No rewarded advert for ad unit \"" + *unit +
                  "\": continuing after a death is not offered");
        co_return;
    }
    Ref<RewardedAds> self(this);
    RewardedAdEvents events;
    events.loaded = [self] {
        Log::Info("Ad loaded.");
        if (self) self->rewardedAdLoaded = true;
    };
    events.failedToLoad = [self] {
        Log::Info("Ad failed to load.");
        if (self) self->rewardedAdLoaded = false;
    };
    events.shown = [] { Log::Info("Ad shown successfully."); };
    events.userRewarded = [] { Log::Info("Ad has rewarded user."); };
    events.failedToShow = [] { Log::Info("Ad failed to show."); };
    events.closed = [self] {
        Log::Info("Ad is closed.");
        if (self) self->OnClosed();
    };
    m_Ad->SetEvents(std::move(events));
    m_Ad->Load();
    co_await WaitForLoad();
}

Sequence RewardedAds::WaitForLoad() {
    while (m_Ad && m_Ad->GetState() == AdState::Loading) co_await NextFrame{};
}

void RewardedAds::OnClosed() {
    // The game goes on whether or not the reward came, but only where there is a death to continue from:
    // after a restart or outside a level there is none, and a live hero must not be sent back in time.
    RespawnPlayer* respawn = RespawnPlayer::respawn.Get();
    if (respawn && respawn->IsContinuePanelShown()) {
        respawn->ContinueOnSpwanPoint();
    } else {
        Log::Info("Advert closed with no continue panel shown: nothing to continue");
    }
    if (m_Ad) m_Ad->Load();
}

void RewardedAds::ShowAd() {
    if (m_Ad && m_Ad->GetState() == AdState::Loaded) m_Ad->Show();
}

void RewardedAds::EnsureLoading() {
    if (m_Ad && m_Ad->GetState() == AdState::Unloaded) m_Ad->Load();
}

AdState RewardedAds::GetAdState() const { return m_Ad ? m_Ad->GetState() : AdState::Unloaded; }

// ---- AdHelper ----

void AdHelper::Reflect(FieldVisitor& v) { v.Field("continueBtn", continueBtn); }

void AdHelper::OnFirstStep() {
    LevelTimer* timer = LevelTimer::levelTime.Get();
    if (!timer) return;
    const bool loaded = timer->rewardedLoaded;
    if (continueBtn) SetContinueAvailable(loaded);
    Log::Info(loaded ? "rewardedLoaded bla bla True" : "rewardedLoaded bla balFalse");
}

void AdHelper::OnFrame() {
    // Follows the advert's load results while the panel is up, so a load finishing late enables the button.
    if (SceneObject* button = continueBtn.Get(); button && button->IsActiveInHierarchy()) {
        LevelTimer* timer = LevelTimer::levelTime.Get();
        SetContinueAvailable(timer && timer->rewardedLoaded);
    }
}

void AdHelper::ShowRewarded() {
    if (RewardedAds* ads = RewardedAds::instance.Get()) ads->ShowAd();
    LevelTimer* timer = LevelTimer::levelTime.Get();
    SetContinueAvailable(timer && timer->rewardedLoaded);
}

void AdHelper::OnContinuePanelShown() {
    RewardedAds* ads = RewardedAds::instance.Get();
    if (ads) ads->EnsureLoading();
    SetContinueAvailable(ads && ads->rewardedAdLoaded);
}

void AdHelper::SetTipImageFalse() {
    SceneObject* pictures = GetSceneObject().GetChild(4);
    if (!pictures) return;
    for (SceneObject* picture : pictures->GetChildren()) picture->SetActive(false);
}

void AdHelper::SetContinueAvailable(bool available) {
    m_ContinueAvailable = available;
    SetButtonInteractable(continueBtn.Get(), available);
}

VELMAR_REGISTER_COMPONENT(RewardedAds);
VELMAR_REGISTER_METHOD(RewardedAds, ShowAd);
VELMAR_REGISTER_COMPONENT(AdHelper);
VELMAR_REGISTER_METHOD(AdHelper, ShowRewarded);
VELMAR_REGISTER_METHOD(AdHelper, SetTipImageFalse);

}  // namespace velmar
