/*
 * Runs a character's step and answers questions about its current state. Collider and module
 * manager are fetched through weak references in each method that needs them: without a collider
 * the frame does nothing, and without a manager the controller's own movement runs. Sprite state,
 * visual up and module name come from the running module if there is one, otherwise from the
 * defaults. Placing, turning and respawning write to the collider directly and then refresh its
 * context, so that later ground queries match the new pose.
 */
#include "character/character_controller_base.hpp"

#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void CharacterControllerBase::Reflect(FieldVisitor& v) {
    v.Field("m_ControlledCollider", m_ControlledCollider);
    v.Field("m_AbilityManager", m_AbilityManager);
}

void CharacterControllerBase::OnCreate() {
    // Without a collider the modules are not initialised here, even when a manager is set.
    if (!m_ControlledCollider) {
        Log::Error("Controlled collider not set up");
        return;
    }
    if (AbilityDriver* manager = m_AbilityManager.Get()) manager->InitAllModules(*this);
}

void CharacterControllerBase::OnFixedStep() { RunCharacterFrame(); }

void CharacterControllerBase::RunCharacterFrame() {
    ControlledCollider* collider = m_ControlledCollider.Get();
    // The lock returns before UpdateController too, so a locked character neither caches a jump
    // press nor renews its grounded time.
    if (!collider || m_MovementIsLocked) return;
    // Has to come first: GroundedCharacterController::UpdateController reads the ground and side
    // contacts from this context.
    collider->UpdateContextInfo();
    UpdateController();
    AbilityDriver* manager = m_AbilityManager.Get();
    if (!manager) {
        DefaultUpdateMovement();
        return;
    }
    manager->UpdateBestApplicableModule();
    manager->UpdateInactiveModules();
    // Asked after the selection, so a module started in this step already replaces the default
    // movement, and one that ended in it no longer does.
    if (manager->IsAbilityModuleRunning()) {
        manager->FixedUpdateCurrentModule();
    } else {
        DefaultUpdateMovement();
    }
    // A module may have destroyed the manager's object during its step.
    if (AbilityDriver* after = m_AbilityManager.Get()) after->PostFixedUpdateModuleSelection();
}

void CharacterControllerBase::SetPosition(Vec3 a_Position) {
    ControlledCollider* collider = m_ControlledCollider.Get();
    if (!collider) return;
    collider->SetPosition(a_Position);
    collider->UpdateContextInfo();
}

void CharacterControllerBase::SetRotation(Quat a_Rotation) {
    ControlledCollider* collider = m_ControlledCollider.Get();
    if (!collider) return;
    collider->SetRotation(a_Rotation);
    collider->UpdateContextInfo();
}

void CharacterControllerBase::SpawnAndResetAtPosition(Vec3 a_Position) {
    // Counted before the collider check, so scripted moves notice a respawn in either case.
    ++m_SpawnCount;
    // Modules exit before the velocity is cleared; whatever speed an exit leaves in the collider
    // is overwritten below.
    if (AbilityDriver* manager = m_AbilityManager.Get()) manager->ForceExitModules();
    ControlledCollider* collider = m_ControlledCollider.Get();
    if (!collider) return;
    collider->m_Velocity = Vec2::Zero();
    collider->SetPosition(a_Position);
    collider->UpdateContextInfo();
    collider->ClearColPoints();
    collider->ResetColPointHistory();
}

void CharacterControllerBase::SetPlayerInput(PlayerInput* a_PlayerInput) {
    m_PlayerInput = a_PlayerInput;
    DirectionInput* move = a_PlayerInput ? a_PlayerInput->GetDirectionInput("Move") : nullptr;
    if (!move) {
        Log::Error("Move input not set up in character input");
        return;
    }
    m_MovementInput = move;
}

Vec2 CharacterControllerBase::GetInputMovement() const {
    const DirectionInput* move = m_MovementInput.Get();
    return move ? move->m_ClampedInput : Vec2::Zero();
}

SpriteState CharacterControllerBase::GetCurrentSpriteState() const {
    const AbilityDriver* manager = m_AbilityManager.Get();
    // The running check is required: the driver may be asked for its sprite state only while a
    // module runs.
    if (manager && manager->IsAbilityModuleRunning()) return manager->GetCurrentSpriteState();
    return GetCurrentSpriteStateForDefault();
}

Vec2 CharacterControllerBase::GetCurrentVisualUp() const {
    const AbilityDriver* manager = m_AbilityManager.Get();
    if (manager && manager->IsAbilityModuleRunning()) return manager->GetCurrentVisualUp();
    return Vec2::Up();
}

std::string CharacterControllerBase::GetRunningModuleName() const {
    const AbilityDriver* manager = m_AbilityManager.Get();
    if (manager && manager->IsAbilityModuleRunning()) return manager->GetCurrentModuleName();
    return "Default";
}

VELMAR_REGISTER_COMPONENT(CharacterControllerBase);

}  // namespace velmar
