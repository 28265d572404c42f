#pragma once
// Instant restart: the "Restart" button (R, the pad's Back; remappable in the bindings file) starts the
// level again from its start at once, without the transition screen, with the stopwatch and progress as the
// continue panel's restart leaves them. A recorded track holds only the hero's inputs, so a replay restarts
// only when its track holds "Restart" too. It restarts through the level's RespawnPlayer.
#include <cstdint>

#include "platform/component.hpp"

namespace velmar {

class InstantRestart : public Component {
public:
    void OnFrame() override;

private:
    uint64_t m_ReadState = 0;  // the input device state whose "Restart" press was read last
};

}  // namespace velmar
