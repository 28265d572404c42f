/*
 * Polls the input on each fixed step while TimeManager::start is set and hands the first move or
 * jump to the level's TimeManager, whose startTimer clears that flag and so ends the polling.
 */
#include "game/level_start_signal.hpp"

#include "game/level_timer.hpp"
#include "input/player_input.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void LevelStartSignal::Reflect(FieldVisitor& v) { v.Field("m_PlayerInput", m_PlayerInput); }

void LevelStartSignal::OnLink() {
    if (!m_PlayerInput) m_PlayerInput = GetSceneObject().GetComponent<PlayerInput>();
}

void LevelStartSignal::OnFixedStep() {
    if (!TimeManager::start) return;
    PlayerInput* input = m_PlayerInput.Get();
    // A disabled input (the hero is dead) gives no start signal.
    if (!input || !input->IsActiveAndEnabled()) return;
    // An input set without "Move" or "Jump" leaves that pointer null, and the other one alone can
    // still give the signal.
    const DirectionInput* move = input->DoesInputExist("Move") ? input->GetDirectionInput("Move") : nullptr;
    const ButtonInput* jump = input->DoesInputExist("Jump") ? input->GetButton("Jump") : nullptr;
    const bool moved = move && move->m_ClampedInput.SqrLength() > 0.0f;
    const bool jumped = jump && jump->m_WasJustPressed;
    if (!moved && !jumped) return;
    // If startTimer declines, the flag stays set and a later step with input tries again.
    if (TimeManager* display = TimeManager::instance.Get()) display->startTimer();
}

VELMAR_REGISTER_COMPONENT(LevelStartSignal);

}  // namespace velmar
