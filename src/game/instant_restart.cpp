#include "game/instant_restart.hpp"

#include "game/respawn_player.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/registry.hpp"

namespace velmar {

void InstantRestart::OnFrame() {
    // Each device state is read once: a track's press stays on its step while the death pause holds steps
    // back.
    const InputDevice* device = FindInputDevice(GetEngine());
    if (!device || !device->HasButton("Restart") || device->GetStateId() == m_ReadState) return;
    m_ReadState = device->GetStateId();
    if (!device->GetButtonDown("Restart")) return;
    if (RespawnPlayer* r = RespawnPlayer::respawn.Get()) r->RestartLevelInstantly();
}

VELMAR_REGISTER_COMPONENT(InstantRestart);

}  // namespace velmar
