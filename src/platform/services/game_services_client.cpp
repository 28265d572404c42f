/*
 * Looks up leaderboard and achievement ids in the catalogue by exact, case-sensitive match in a
 * linear scan, refusing the empty id even if the catalogue lists one.
 */
#include "platform/services/game_services_client.hpp"

#include <algorithm>

namespace velmar {

bool GameServicesCatalogue::HasLeaderboard(std::string_view id) const {
    return !id.empty() && std::find(leaderboards.begin(), leaderboards.end(), id) != leaderboards.end();
}

bool GameServicesCatalogue::HasAchievement(std::string_view id) const {
    return !id.empty() && std::any_of(achievements.begin(), achievements.end(),
                                      [&](const Achievement& a) { return a.id == id; });
}

}  // namespace velmar
