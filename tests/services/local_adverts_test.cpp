/*
 * Plays rewarded adverts on the local service and compares the order of their events with a
 * script. AdRig registers the service with an engine, creates one advert and records each callback
 * as a string. Time passes only through engine frames, so a test has to let enough of them run
 * between initialising, loading and showing. The cases cover watching, closing early, failed
 * loads, a paused game and an advert destroyed while loading.
 */
#include "platform/services/local_adverts.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// The callbacks capture this, so a rig must stay where it was built. Members are destroyed in
// reverse order, so the advert goes before the engine that owns its service.
struct AdRig {
    explicit AdRig(LocalAdvertSettings s) {
        Log::SetEchoToStderr(false);
        auto local = std::make_unique<LocalAdvertService>(std::move(s));
        // The plain pointer is taken before ownership moves to the engine, which knows the service
        // only by its AdvertService interface.
        service = local.get();
        engine.AddService<AdvertService>(std::move(local));
        service->Initialise();
        ad = service->CreateRewardedAd("local-rewarded");
        RewardedAdEvents e;
        e.loaded = [this] { events.push_back("loaded"); };
        e.failedToLoad = [this] { events.push_back("failedToLoad"); };
        e.shown = [this] { events.push_back("shown"); };
        e.failedToShow = [this] { events.push_back("failedToShow"); };
        e.userRewarded = [this] { events.push_back("userRewarded"); };
        e.closed = [this] { events.push_back("closed"); };
        ad->SetEvents(std::move(e));
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.2 s is 12 frames.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) engine.RunFrame(1.0 / 60.0);
    }
    Engine engine;
    LocalAdvertService* service = nullptr;
    std::unique_ptr<RewardedAd> ad;
    std::vector<std::string> events;
};

// A reward comes before closed, and only when the countdown has run out. Without a loaded advert,
// Show answers failedToShow and opens no panel. The advert ends up Unloaded in each case, so
// another showing needs a new Load.
TEST(LocalAdverts, LoadAndShowOutcomes) {
    struct Case {
        const char* name;
        LocalAdFill fill;
        LocalAdViewer viewer;
        bool playerClosesAtOneSecond;
        std::vector<std::string> expected;
        AdState stateAfter;
    };
    const std::vector<Case> cases = {
        {"watched to the end",
         LocalAdFill::Fill,
         LocalAdViewer::WatchToEnd,
         false,
         {"loaded", "shown", "userRewarded", "closed"},
         AdState::Unloaded},
        {"closed early by script",
         LocalAdFill::Fill,
         LocalAdViewer::CloseEarly,
         false,
         {"loaded", "shown", "closed"},
         AdState::Unloaded},
        {"closed early by the player",
         LocalAdFill::Fill,
         LocalAdViewer::Player,
         true,
         {"loaded", "shown", "closed"},
         AdState::Unloaded},
        {"player waits out the countdown",
         LocalAdFill::Fill,
         LocalAdViewer::Player,
         false,
         {"loaded", "shown", "userRewarded", "closed"},
         AdState::Unloaded},
        {"load failure",
         LocalAdFill::LoadFailure,
         LocalAdViewer::WatchToEnd,
         false,
         {"failedToLoad", "failedToShow"},
         AdState::Unloaded},
        {"no fill",
         LocalAdFill::NoFill,
         LocalAdViewer::WatchToEnd,
         false,
         {"failedToLoad", "failedToShow"},
         AdState::Unloaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAdvertSettings s;
        s.fill = c.fill;
        s.viewer = c.viewer;
        AdRig rig(s);
        rig.Seconds(0.2);
        ASSERT_TRUE(rig.service->IsInitialised());
        rig.ad->Load();
        EXPECT_EQ(rig.ad->GetState(), AdState::Loading);
        rig.Seconds(0.6);
        rig.ad->Show();
        rig.Seconds(0.1);
        if (c.fill == LocalAdFill::Fill) {
            EXPECT_TRUE(rig.service->IsPanelShown());
        }
        if (c.playerClosesAtOneSecond) {
            // With the 0.1 s above, the panel has been open for one second, well before the reward
            // is due.
            rig.Seconds(0.9);
            rig.service->ClosePanel();
        }
        // Six seconds outlast the countdown, so an unwanted late reward would also be recorded.
        rig.Seconds(6.0);
        EXPECT_EQ(rig.events, c.expected);
        EXPECT_EQ(rig.ad->GetState(), c.stateAfter);
        EXPECT_FALSE(rig.service->IsPanelShown());
    }
}

TEST(LocalAdverts, RunsInRealTimeWhilePaused) {
    LocalAdvertSettings s;
    s.viewer = LocalAdViewer::WatchToEnd;
    AdRig rig(s);
    // A time scale of 0 stops game time, so the load and the countdown can finish only if they use
    // real time.
    rig.engine.GetClock().SetTimeScale(0.0f);
    rig.Seconds(0.2);
    rig.ad->Load();
    rig.Seconds(0.6);
    ASSERT_EQ(rig.ad->GetState(), AdState::Loaded);
    rig.ad->Show();
    rig.Seconds(4.0);
    // More than 0.5 s left after 4 s, and done 1.5 s later, puts the countdown at roughly 4.5 to
    // 5.5 s.
    EXPECT_GT(rig.service->GetCountdownRemaining(), 0.5);
    rig.Seconds(1.5);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"loaded", "shown", "userRewarded", "closed"}));
}

TEST(LocalAdverts, UnknownUnitAndDestroyedAdvertRaiseNothing) {
    AdRig rig(LocalAdvertSettings{});
    EXPECT_EQ(rig.service->CreateRewardedAd(""), nullptr);
    EXPECT_EQ(rig.service->CreateRewardedAd("some-network-unit"), nullptr);
    rig.ad->Load();
    // The advert is destroyed while its load is running. One second is longer than a load takes,
    // so a late callback would show up in events.
    rig.ad.reset();
    rig.Seconds(1.0);
    EXPECT_TRUE(rig.events.empty());
    EXPECT_EQ(rig.service->GetLoadsStarted(), 1);
}

}  // namespace
}  // namespace velmar
