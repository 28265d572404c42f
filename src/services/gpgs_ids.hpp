#pragma once
// The identifiers of the leaderboards (one per level) and achievements (one per world), as configured for
// the game-services backend. Each is 18 characters.
#include <array>
#include <string_view>

namespace velmar::GPGSIds {

inline constexpr std::array<std::string_view, 24> leaderboard_level = {
    "VELMARLEVEL01BOARD", "VELMARLEVEL02BOARD", "VELMARLEVEL03BOARD", "VELMARLEVEL04BOARD",
    "VELMARLEVEL05BOARD", "VELMARLEVEL06BOARD", "VELMARLEVEL07BOARD", "VELMARLEVEL08BOARD",
    "VELMARLEVEL09BOARD", "VELMARLEVEL10BOARD", "VELMARLEVEL11BOARD", "VELMARLEVEL12BOARD",
    "VELMARLEVEL13BOARD", "VELMARLEVEL14BOARD", "VELMARLEVEL15BOARD", "VELMARLEVEL16BOARD",
    "VELMARLEVEL17BOARD", "VELMARLEVEL18BOARD", "VELMARLEVEL19BOARD", "VELMARLEVEL20BOARD",
    "VELMARLEVEL21BOARD", "VELMARLEVEL22BOARD", "VELMARLEVEL23BOARD", "VELMARLEVEL24BOARD"};

inline constexpr std::string_view achievement_cleared_the_cross_plains = "VELMARWORLD1CLEARD";
inline constexpr std::string_view achievement_cleared_the_woodlands = "VELMARWORLD2CLEARD";
inline constexpr std::string_view achievement_cleared_the_olympia = "VELMARWORLD3CLEARD";

inline constexpr std::array<std::string_view, 3> world_achievement = {
    achievement_cleared_the_cross_plains, achievement_cleared_the_woodlands, achievement_cleared_the_olympia};
inline constexpr std::array<std::string_view, 3> world_achievement_title = {
    "Cleared the Cross Plains", "Cleared the Woodlands", "Cleared Olympia"};

// Level 1..24 of a leaderboard id; 0 for an empty or unknown id.
inline int LevelOfBoard(std::string_view id) {
    for (size_t i = 0; i < leaderboard_level.size(); ++i)
        if (!id.empty() && leaderboard_level[i] == id) return static_cast<int>(i) + 1;
    return 0;
}

// World 1..3 of an achievement id; 0 when unknown.
inline int WorldOfAchievement(std::string_view id) {
    for (size_t i = 0; i < world_achievement.size(); ++i)
        if (!id.empty() && world_achievement[i] == id) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace velmar::GPGSIds
