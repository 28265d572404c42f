/*
 * Holds what all ability modules share: links to the character and its collider, the active and
 * locked flags, and a pending one-shot action. StartModule and EndModule change the flags before
 * they call the derived hook, so the hook already sees the new state. InitModule has to succeed
 * before the links and the input lookups give anything but null or false.
 */
#include "abilities/ability_module.hpp"

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"

namespace velmar {

void AbilityModule::InitModule(CharacterControllerBase* a_CharacterControllerBase) {
    // On a null or destroyed character the earlier links stay as they were and ResetState is not
    // called.
    if (!a_CharacterControllerBase || !a_CharacterControllerBase->IsAlive()) {
        Log::Error("Character controller not found for " + m_ModuleName + "!");
        return;
    }
    m_CharacterControllerBase = a_CharacterControllerBase;
    // Both links are set before the virtual ResetState, so a derived reset can already reach the
    // character and collider.
    m_ControlledColliderBase = a_CharacterControllerBase->GetCollider();
    ResetState();
}

CharacterControllerBase* AbilityModule::GetCharacterController() const {
    return m_CharacterControllerBase.Get();
}

ControlledCollider* AbilityModule::GetControlledCollider() const { return m_ControlledColliderBase.Get(); }

void AbilityModule::ResetState() {
    m_IsActive = false;
    m_StartActionPending = false;
}

void AbilityModule::SetLocked(bool a_Locked) {
    m_IsLocked = a_Locked;
    // Locking only sets the flag: a running module stays active until the manager ends it.
    if (!a_Locked && !m_IsActive) ResetState();
}

void AbilityModule::StartModule() {
    m_IsActive = true;
    m_StartActionPending = true;
    StartModuleImpl();
}

void AbilityModule::EndModule() {
    m_IsActive = false;
    m_StartActionPending = false;
    EndModuleImpl();
}

bool AbilityModule::ConsumeStartAction() {
    const bool pending = m_StartActionPending;
    m_StartActionPending = false;
    return pending;
}

PlayerInput* AbilityModule::FindPlayerInput() const {
    CharacterControllerBase* character = m_CharacterControllerBase.Get();
    if (!character) {
        Log::Error("Character controller not found for " + m_ModuleName + "!");
        return nullptr;
    }
    PlayerInput* input = character->GetPlayerInput();
    if (!input) Log::Error("Player input not found for " + m_ModuleName + "!");
    return input;
}

bool AbilityModule::DoesInputExist(std::string_view a_Name) const {
    PlayerInput* input = FindPlayerInput();
    // A null input was already logged by FindPlayerInput, so callers just get false.
    return input && input->DoesInputExist(a_Name);
}

DirectionInput* AbilityModule::GetDirInput(std::string_view a_Name) const {
    PlayerInput* input = FindPlayerInput();
    return input ? input->GetDirectionInput(a_Name) : nullptr;
}

ButtonInput* AbilityModule::GetButtonInput(std::string_view a_Name) const {
    PlayerInput* input = FindPlayerInput();
    return input ? input->GetButton(a_Name) : nullptr;
}

void AbilityModule::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Priority", m_Priority);
    v.Field("m_ModuleName", m_ModuleName);
}

}  // namespace velmar
