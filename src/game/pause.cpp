#include "game/pause.hpp"

#include "game/respawn_player.hpp"
#include "game/scene_loader.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {

void Pause::Pausing() {
    Clock& clock = GetEngine().GetClock();
    if (clock.GetTimeScale() == 1.0f) clock.SetTimeScale(0.0f);
}

void Pause::UnPause() {
    Clock& clock = GetEngine().GetClock();
    if (clock.GetTimeScale() == 0.0f) clock.SetTimeScale(1.0f);
}

VELMAR_REGISTER_COMPONENT(Pause);
VELMAR_REGISTER_METHOD(Pause, Pausing);
VELMAR_REGISTER_METHOD(Pause, UnPause);

void PauseMenu::Reflect(FieldVisitor& v) {
    v.Field("pause", pause);
    v.Field("panel", panel);
    v.Field("firstSelected", firstSelected);
}

bool PauseMenu::CanOpen() const {
    Engine& engine = GetEngine();
    if (m_Open || !pause || engine.GetClock().GetTimeScale() != 1.0f) return false;
    if (SceneLoader::IsTransitionPending(engine)) return false;
    const RespawnPlayer* respawn = RespawnPlayer::respawn.Get();
    return !respawn || !respawn->IsContinuePanelShown();
}

void PauseMenu::Open() {
    if (!CanOpen()) return;
    m_Open = true;
    pause->Pausing();
    if (SceneObject* p = panel.Get()) p->SetActive(true);
    if (UiSystem* ui = UiSystem::Find(GetEngine())) {
        if (Selectable* first = firstSelected.Get()) ui->SetSelected(first);
    }
}

void PauseMenu::Resume() {
    if (!m_Open) return;
    m_Open = false;
    if (SceneObject* p = panel.Get()) p->SetActive(false);
    // Keyboard focus must not stay on a hidden button, where the jump key ("Submit") would reach it.
    if (UiSystem* ui = UiSystem::Find(GetEngine())) ui->SetSelected(nullptr);
    if (Pause* p = pause.Get()) p->UnPause();
}

void PauseMenu::OnFrame() {
    // A recorded track holds only the hero's inputs; a hand-written one may hold "Pause" too. A track's
    // press stays on its step while the pause holds every step back, so each state is read once.
    const InputDevice* device = FindInputDevice(GetEngine());
    if (!device || !device->HasButton("Pause") || device->GetStateId() == m_ReadState) return;
    m_ReadState = device->GetStateId();
    if (!device->GetButtonDown("Pause")) return;
    if (m_Open) {
        Resume();
    } else {
        Open();
    }
}

void PauseMenu::OnApplicationPause(bool paused) {
    if (paused) Open();
}

VELMAR_REGISTER_COMPONENT(PauseMenu);
VELMAR_REGISTER_METHOD(PauseMenu, Open);
VELMAR_REGISTER_METHOD(PauseMenu, Resume);

}  // namespace velmar
