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

// The boards and achievements the game configured for its backend: a backend that keeps them itself (the
// local one) serves these and refuses other ids.
struct GameServicesCatalogue {
    struct Achievement {
        std::string id;
        std::string title;
    };
    std::vector<std::string> leaderboards;
    std::vector<Achievement> achievements;

    // False for the empty id.
    bool HasLeaderboard(std::string_view id) const;
    bool HasAchievement(std::string_view id) const;
};

// A time for a leaderboard, with the input track of the run that made it: a board takes a time only with its
// track, and checks the track before it keeps the time.
struct ScoreSubmission {
    int64_t score = 0;  // milliseconds
    std::string boardId;
    std::string track;  // the run's input track (the text of a track file)
};

// What a board made of a submission; `reason` says why it was not kept.
struct ScoreResult {
    bool stored = false;
    std::string reason;
};

// A board's check of a submitted run (for the local board: the game re-simulates the track headless).
using ScoreVerifier = std::function<ScoreResult(const ScoreSubmission&)>;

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
    // An unknown board id, a submission without its track or one whose track does not hold up is refused
    // (done with stored false and the reason).
    virtual void ReportScore(ScoreSubmission submission, std::function<void(const ScoreResult&)> done) = 0;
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

}  // namespace velmar
