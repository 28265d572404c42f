#pragma once
// The game-services client (sign-in, leaderboards, achievements) behind one interface, so the game never
// knows which backend serves it. Calls that start work return at once; every callback is delivered later on
// the main loop, from the backend's engine hooks. Callers that may die first (a menu) wrap their callbacks
// in weak references.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace velmar {

enum class SignInStatus { Success, InternalError, Canceled };

struct LeaderboardRow {
    int rank = 0;  // from 1
    std::string player;
    int64_t score = 0;  // milliseconds: lower is better
};

struct AchievementRow {
    std::string id;
    std::string title;
    double percent = 0.0;
    bool unlocked = false;
};

// What the player asked to see; the game's board screen shows it.
struct ServicesScreenRequest {
    enum class Kind { Leaderboard, AllLeaderboards, Achievements } kind = Kind::AllLeaderboards;
    std::string boardId;  // for Leaderboard
};

class GameServicesClient : public EngineService {
public:
    virtual void SetDebugLogging(bool on) = 0;
    // Makes this client the provider of scores and achievements.
    virtual void Activate() = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(std::function<void(SignInStatus)> done) = 0;
    // An unknown board id is refused (done(false)).
    virtual void ReportScore(int64_t score, std::string_view boardId, std::function<void(bool)> done) = 0;
    virtual void ReportProgress(std::string_view achievementId, double percent,
                                std::function<void(bool)> done) = 0;
    virtual void ShowAchievementsUI() = 0;
    // An empty id shows the screen of all leaderboards.
    virtual void ShowLeaderboardUI(std::string_view boardId) = 0;

    // What the in-game screens show.
    virtual std::vector<LeaderboardRow> GetLeaderboard(std::string_view boardId, int maxRows) const = 0;
    virtual std::vector<AchievementRow> GetAchievements() const = 0;
    // The screen asked for since the last call, if any.
    virtual std::optional<ServicesScreenRequest> TakeScreenRequest() = 0;
};

// A best time in seconds as a leaderboard score: the product with 1000 in 32-bit float, rounded to the
// nearest integer with halves to even (2.0025 s gives 2002 ms; in double it would give 2003). Nothing for
// a time that cannot be a score (not finite, not above 0, too large for 64 bits).
std::optional<int64_t> ScoreMilliseconds(float bestSeconds);

// "m:ss.mmm" of a score in milliseconds.
std::string FormatScore(int64_t milliseconds);

}  // namespace velmar
