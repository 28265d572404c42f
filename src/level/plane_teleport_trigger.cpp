/*
 * Moves the character to the goal when a press of the teleport button coincides with a trigger
 * callback. Enter and stay both go through TryTeleport, which checks that the object is the
 * character found at creation and then asks its input for the press. Teleport makes neither check,
 * so calling it directly moves the character at once.
 */
#include "level/plane_teleport_trigger.hpp"

#include "character/character_controller_base.hpp"
#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void PlaneTeleportTrigger::OnCreate() {
    m_Character = GetScene().FindComponent<CharacterControllerBase>();
    if (!m_Character)
        Log::Warning("PlaneTeleportTrigger on \"" + GetSceneObject().GetName() +
                     "\": no character in the scene, so it teleports nothing");
}

bool PlaneTeleportTrigger::WasTeleportPressed(const CharacterControllerBase& a_Character) {
    PlayerInput* input = a_Character.GetPlayerInput();
    if (!input) return false;
    for (InputElement& e : input->m_Inputs) {
        // The first element with this name decides; later ones are not looked at.
        if (e.m_Name != "TeleportEnter") continue;
        if (e.m_InputType != InputType::Button) {
            // The flag limits the warning to one per volume, as this check runs on each enter or
            // stay of the character.
            if (!m_ReportedWrongInput)
                Log::Warning("PlaneTeleportTrigger on \"" + GetSceneObject().GetName() +
                             "\": the input TeleportEnter is not a button");
            m_ReportedWrongInput = true;
            return false;
        }
        const ButtonInput* button = e.GetButtonInput();
        return button && button->m_WasJustPressed;
    }
    return false;
}

void PlaneTeleportTrigger::TryTeleport(SceneObject& a_Object) {
    CharacterControllerBase* character = m_Character.Get();
    // Compares identity: the entering collider must report the character's own object.
    if (!character || &character->GetSceneObject() != &a_Object) return;
    if (WasTeleportPressed(*character)) Teleport();
}

void PlaneTeleportTrigger::Teleport() {
    CharacterControllerBase* character = m_Character.Get();
    if (!character) return;
    const SceneObject* goal = m_Goal.Get();
    // Checked before anything is set, so without a goal the position, rotation and velocity all
    // stay as they were.
    if (!goal) {
        Log::Warning("Goal of PlaneTeleportTrigger is not assigned. Can't teleport");
        return;
    }
    character->SetPosition(goal->GetPosition());
    character->SetRotation(goal->GetRotation());
    // Without this flag the character's velocity is left untouched by the teleport.
    if (m_ResetVelocityAfterTeleport) {
        if (ControlledCollider* collider = character->GetCollider()) collider->m_Velocity = Vec2::Zero();
    }
}

void PlaneTeleportTrigger::OnTriggerEnter(Collider& other) { TryTeleport(other.GetSceneObject()); }

// Needed besides the enter callback, because the press can come long after the character walked
// in.
void PlaneTeleportTrigger::OnTriggerStay(Collider& other) { TryTeleport(other.GetSceneObject()); }

void PlaneTeleportTrigger::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Goal", m_Goal);
    v.Field("m_ResetVelocityAfterTeleport", m_ResetVelocityAfterTeleport);
}

VELMAR_REGISTER_COMPONENT(PlaneTeleportTrigger);

}  // namespace velmar
