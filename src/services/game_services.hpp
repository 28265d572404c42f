#pragma once
// The game's side of the game services: the boards and achievements it configures for the client, and how a
// best time becomes a leaderboard score. The client interface and its backends live in src/platform/services.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/services/game_services_client.hpp"

namespace velmar {

// One leaderboard per level and one achievement per world, from GPGSIds, in level and world order.
GameServicesCatalogue MakeGameServicesCatalogue();

// A best time in seconds as a leaderboard score: the product with 1000 in 32-bit float, rounded to the
// nearest integer with halves to even (2.0025 s gives 2002 ms; in double it would give 2003). Nothing for
// a time that cannot be a score (not finite, not above 0, too large for 64 bits).
std::optional<int64_t> ScoreMilliseconds(float bestSeconds);

// "m:ss.mmm" of a score in milliseconds.
std::string FormatScore(int64_t milliseconds);

}  // namespace velmar
