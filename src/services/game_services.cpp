#include "services/game_services.hpp"

#include <cmath>
#include <cstdio>

#include "services/gpgs_ids.hpp"

namespace velmar {

GameServicesCatalogue MakeGameServicesCatalogue() {
    GameServicesCatalogue catalogue;
    for (std::string_view id : GPGSIds::leaderboard_level) catalogue.leaderboards.emplace_back(id);
    for (size_t i = 0; i < GPGSIds::world_achievement.size(); ++i)
        catalogue.achievements.push_back(
            {std::string(GPGSIds::world_achievement[i]), std::string(GPGSIds::world_achievement_title[i])});
    return catalogue;
}

std::optional<int64_t> ScoreMilliseconds(float bestSeconds) {
    if (!std::isfinite(bestSeconds) || !(bestSeconds > 0.0f)) return std::nullopt;
    // The product stays a float on purpose: the score must match what the 32-bit computation gives.
    const float ms = bestSeconds * 1000.0f;
    if (!(ms < 9.2e18f)) return std::nullopt;
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return static_cast<int64_t>(std::nearbyint(ms));
}

std::string FormatScore(int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    const int64_t minutes = milliseconds / 60000;
    const int64_t seconds = (milliseconds / 1000) % 60;
    const int64_t ms = milliseconds % 1000;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%03lld", static_cast<long long>(minutes),
                  static_cast<long long>(seconds), static_cast<long long>(ms));
    return buf;
}

}  // namespace velmar
