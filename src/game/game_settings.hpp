#pragma once
// The player's settings that are not bindings, kept in the preference store beside the volume toggles: the
// assist's game speed and whether the best run's ghost is shown.
#include "platform/engine.hpp"
#include "platform/prefs/prefs_store.hpp"

namespace velmar {

namespace prefkey {
// Percent of normal speed the game runs at (int, 50 to 100; absent: 100).
inline constexpr const char* kGameSpeed = "gameSpeed";
// The best run's ghost is shown (int 0 or 1; absent: 1).
inline constexpr const char* kGhosts = "ghosts";
}  // namespace prefkey

// The assist slows the game to as little as half speed, in steps of 10 %.
inline constexpr int kMinGameSpeed = 50;
inline constexpr int kMaxGameSpeed = 100;
inline constexpr int kGameSpeedStep = 10;

// The stored game speed in percent; an unusable stored value is logged once and read as 100.
int ReadGameSpeed(const PrefsStore& prefs);
bool ReadGhostsShown(const PrefsStore& prefs);
// Stores the setting (clamped to 50..100) and makes the engine's clock run at it.
void SetGameSpeed(Engine& engine, int percent);
void SetGhostsShown(Engine& engine, bool shown);
// Runs the engine's clock at `percent` of normal speed (clamped to 50..100), without storing it.
void ApplyGameSpeed(Engine& engine, int percent);

}  // namespace velmar
