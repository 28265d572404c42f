/*
 * Runs a dash from button press to burst. IsApplicable checks cooldown, charge, aim and button,
 * StartModuleImpl arms m_DashPending, and the next FixedUpdateModule spends it: it takes the
 * charge, stamps the time and sets the velocity. Further steps of the same use fall back to the
 * default movement. InactiveUpdateModule gives the charge back on contact, while the cooldown runs
 * on the fixed clock independently of it.
 */
#include "abilities/dash_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_collider.hpp"
#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void DashModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

void DashModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_HasDashedAndNotTouchedGroundYet = false;
    m_DashPending = false;
    // A dash is available at once.
    m_LastDashTime = GetEngine().GetClock().GetFixedTime() - m_DashCooldown;
}

bool DashModule::CooldownRuns() const {
    // The epsilon lets a wait that rounding leaves a hair short count as complete. With the
    // default 0.6, a dash at 10.0 still blocks at 10.5 and no longer blocks at 10.6.
    return GetEngine().GetClock().GetFixedTime() - m_LastDashTime < m_DashCooldown - kTimeWindowEpsilon;
}

DirectionInput* DashModule::FindAim() const {
    // Asked of the table directly so a mistyped "Aim" reads as missing instead of being dereferenced.
    const CharacterControllerBase* character = GetCharacterController();
    PlayerInput* input = character ? character->GetPlayerInput() : nullptr;
    if (!input || !input->DoesInputExist("Aim")) return nullptr;
    return input->GetDirectionInput("Aim");
}

bool DashModule::CanStartDash() const {
    if (CooldownRuns() || m_HasDashedAndNotTouchedGroundYet) return false;
    const DirectionInput* aim = FindAim();
    return aim && aim->HasSurpassedThreshold();
}

bool DashModule::IsApplicable() {
    if (!GetGroundedController()) return false;
    // The burst sets the charge flag tested here, so the module stops being applicable right after
    // its dash step, even if the button is pressed again.
    if (CooldownRuns() || m_HasDashedAndNotTouchedGroundYet) return false;
    if (!DoesInputExist("Aim") || !DoesInputExist("Dash")) {
        ReportInputNotSetUp(*this);
        return false;
    }
    const DirectionInput* aim = GetDirInput("Aim");
    if (!aim || !aim->HasSurpassedThreshold()) return false;
    return m_DashPending || WasJustPressed(GetButtonInput("Dash"));
}

void DashModule::StartModuleImpl() { m_DashPending = true; }

// Cooldown and charge are taken only in FixedUpdateModule, so a start dropped before its step has
// nothing else to undo.
void DashModule::EndModuleImpl() { m_DashPending = false; }

void DashModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return;
    if (!m_DashPending) {
        // Already dashed in this use: the velocity it set carries on under the default movement.
        controller->DefaultUpdateMovement();
        return;
    }
    m_DashPending = false;
    m_LastDashTime = GetEngine().GetClock().GetFixedTime();
    m_HasDashedAndNotTouchedGroundYet = true;
    const DirectionInput* aim = GetDirInput("Aim");
    // Normalizing makes the burst independent of how far the stick is tilted: an aim of (0.3, 0.4)
    // becomes (0.6, 0.8), which at strength 30 is (18, 24).
    const Vec2 direction = aim ? aim->m_ClampedInput.Normalized() : Vec2{};
    // Without the override, a hero running at (5, 0) who dashes right at 30 leaves at (35, 0);
    // with it, at (30, 0).
    const Vec2 base = m_OverridePreviousSpeed ? Vec2{} : collider->m_Velocity;
    // The dash's rise is not a jump: letting go of jump afterwards must not cut it.
    controller->StopJumpCut();
    collider->UpdateWithVelocity(direction * m_DashStrength + base);
}

void DashModule::InactiveUpdateModule() {
    ControlledCollider* collider = GetControlledCollider();
    if (!collider) return;
    // Contact restores the charge but leaves m_LastDashTime alone, so a dash off a wall still
    // waits out the cooldown.
    if (collider->IsGrounded() || (m_ResetDashsAfterTouchingWall && collider->IsPartiallyTouchingWall()) ||
        (m_ResetDashsAfterTouchingEdge && collider->IsTouchingEdge())) {
        m_HasDashedAndNotTouchedGroundYet = false;
    }
}

void DashModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_DashStrength", m_DashStrength);
    v.Field("m_DashCooldown", m_DashCooldown);
    v.Field("m_ResetDashsAfterTouchingWall", m_ResetDashsAfterTouchingWall);
    v.Field("m_ResetDashsAfterTouchingEdge", m_ResetDashsAfterTouchingEdge);
    v.Field("m_OverridePreviousSpeed", m_OverridePreviousSpeed);
}

VELMAR_REGISTER_COMPONENT(DashModule);

}  // namespace velmar
