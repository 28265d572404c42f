/*
 * Gives the framework tests modules with predictable behaviour: one steered through public fields,
 * one that spends a charge per dash. The scripted module notes its calls as "name:event" in a
 * shared log while a test has one connected. In the dash, IsApplicable decides on starting and
 * continuing, while FixedUpdateModule spends the charge and moves the collider.
 */
#include "abilities/test_modules.hpp"

#include "character/character_controller_base.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

// Returned by reference so that a test can point it at its own vector. Nothing here owns that
// vector, so the pointer must go back to null before the vector dies.
std::vector<std::string>*& ModuleEventLog() {
    static std::vector<std::string>* log = nullptr;
    return log;
}

void ScriptedTestModule::Note(const std::string& what) const {
    if (ModuleEventLog()) ModuleEventLog()->push_back(m_ModuleName + ":" + what);
}

void ScriptedTestModule::ResetState() {
    AbilityModule::ResetState();
    m_StepsThisUse = 0;
    ++m_ResetCount;
}

void ScriptedTestModule::StartModuleImpl() {
    m_StepsThisUse = 0;
    Note("start");
}

void ScriptedTestModule::EndModuleImpl() { Note("end"); }

void ScriptedTestModule::FixedUpdateModule() {
    Note("step");
    ++m_StepsThisUse;
    if (ControlledCollider* collider = GetControlledCollider(); collider && m_Moves) {
        collider->UpdateWithVelocity(m_MoveVelocity);
    }
    // With a limit of 2, the second step ends the use. Clearing m_Applicable first keeps
    // IsApplicable from saying yes again, unless m_ApplicableWhenGrounded decides instead.
    if (m_EndSelfAfterSteps > 0 && m_StepsThisUse >= m_EndSelfAfterSteps) {
        m_Applicable = false;
        EndSelf();
    }
}

void ScriptedTestModule::InactiveUpdateModule() { Note("inactive"); }

void ScriptedTestModule::PlaceMovingColPoint() {
    SceneObject* hold = m_HoldObject.Get();
    ControlledCollider* collider = GetControlledCollider();
    if (!hold || !collider) return;
    Note("place");
    // The offset is added in world axes and does not turn with the held object.
    collider->AddColPoint(hold, hold->GetPosition() + m_HoldOffset, Vec3::Up());
}

bool ScriptedTestModule::IsApplicable() {
    Note("applicable?");
    if (m_ApplicableWhenGrounded) {
        ControlledCollider* collider = GetControlledCollider();
        return collider && collider->IsGrounded();
    }
    return m_Applicable;
}

bool ScriptedTestModule::CanEnd() { return m_CanEnd; }

void ScriptedTestModule::Reflect(FieldVisitor& v) { AbilityModule::Reflect(v); }

void DashTestModule::ResetState() {
    AbilityModule::ResetState();
    m_Charges = m_MaxCharges;
    m_StepsThisUse = 0;
}

bool DashTestModule::IsApplicable() {
    // While active, charges no longer matter: with 3 dash steps the answer turns false once the
    // third step has been counted.
    if (GetIsActive()) return m_StepsThisUse < m_DashSteps;
    return m_Wanted && m_Charges > 0;
}

void DashTestModule::FixedUpdateModule() {
    ControlledCollider* collider = GetControlledCollider();
    // Leaving before ConsumeStartAction keeps the start action and the charge unspent when there
    // is no collider.
    if (!collider) return;
    if (ConsumeStartAction()) {
        // The one-shot action happens here, in the module's own step: a dash that the next selection drops
        // before it ever steps has spent nothing.
        --m_Charges;
        m_Wanted = false;
        m_ActedAtStep = GetEngine().GetClock().GetStepCount();
        collider->SetVelocity(Vec2(m_DashSpeed, 0.0f));
    }
    ++m_StepsThisUse;
    collider->UpdateWithVelocity(collider->GetVelocity());
}

void DashTestModule::Reflect(FieldVisitor& v) {
    AbilityModule::Reflect(v);
    v.Field("m_MaxCharges", m_MaxCharges);
    v.Field("m_DashSpeed", m_DashSpeed);
    v.Field("m_DashSteps", m_DashSteps);
}

VELMAR_REGISTER_COMPONENT(ScriptedTestModule);
VELMAR_REGISTER_COMPONENT(DashTestModule);
VELMAR_REGISTER_COMPONENT(GroundedTestModule);

}  // namespace velmar
