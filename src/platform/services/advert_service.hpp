#pragma once
// Rewarded adverts behind one interface, so the game never knows which backend serves them. Everything is
// delivered on the main loop: a backend raises an advert's events from its engine hooks, never from
// another thread, and calls that start work (initialise, load, show) return at once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine.hpp"

namespace velmar {

enum class AdState { Unloaded, Loading, Loaded, Showing };

// What a rewarded advert reports. Each handler may be empty.
struct RewardedAdEvents {
    std::function<void()> loaded;
    std::function<void()> failedToLoad;
    std::function<void()> shown;
    std::function<void()> failedToShow;
    std::function<void()> userRewarded;
    std::function<void()> closed;
};

// One advert slot for an ad unit. Owned by the game; destroying it cancels whatever it was doing, and no
// event of it is raised afterwards.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual AdState GetState() const = 0;
    virtual void SetEvents(RewardedAdEvents events) = 0;
    // Starts loading when unloaded; otherwise does nothing. The result comes as loaded or failedToLoad.
    virtual void Load() = 0;
    // Starts showing when loaded (shown, maybe userRewarded, then closed); otherwise failedToShow.
    virtual void Show() = 0;
};

// Which ad-unit setting applies to this backend.
enum class AdPlatform { Android, Ios, Desktop };

class AdvertService : public EngineService {
public:
    virtual AdPlatform GetPlatform() const = 0;
    // Asynchronous: IsInitialised() turns true on a later frame.
    virtual void Initialise() = 0;
    virtual bool IsInitialised() const = 0;
    // Null when the backend cannot serve this ad unit (an empty or unknown identifier).
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(std::string_view adUnitId) = 0;
};

const char* AdStateName(AdState state);

}  // namespace velmar
