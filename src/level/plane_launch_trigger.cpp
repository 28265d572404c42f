/*
 * Runs a flight as a small state machine around m_IsLaunching. When the character found at
 * creation enters, start time, position and spawn count are recorded and its movement is locked.
 * Each fixed step then computes the position afresh from the elapsed time instead of adding to the
 * last one. The flight ends through EndLaunch, which places the character at the goal, or through
 * CancelLaunch, which does not; both unlock the movement.
 */
#include "level/plane_launch_trigger.hpp"

#include <cmath>

#include "character/character_controller_base.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

double PlaneLaunchTrigger::Now() const { return GetEngine().GetClock().GetFixedTime(); }

void PlaneLaunchTrigger::OnCreate() {
    m_Character = GetScene().FindComponent<CharacterControllerBase>();
    if (!m_Character)
        Log::Warning("PlaneLaunchTrigger on \"" + GetSceneObject().GetName() +
                     "\": no character in the scene, so it launches nothing");
}

bool PlaneLaunchTrigger::IsAnyLaunching(Scene& a_Scene) {
    for (const PlaneLaunchTrigger* t : a_Scene.FindComponents<PlaneLaunchTrigger>(true)) {
        if (t->m_IsLaunching) return true;
    }
    return false;
}

void PlaneLaunchTrigger::OnEntered(SceneObject& a_Other) {
    CharacterControllerBase* character = m_Character.Get();
    if (!character || &character->GetSceneObject() != &a_Other) return;
    // Covers this volume too, so entering it again in mid-flight does not restart the clock.
    // StartLaunch makes no such check itself.
    if (IsAnyLaunching(GetScene())) return;
    StartLaunch();
}

void PlaneLaunchTrigger::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

void PlaneLaunchTrigger::StartLaunch() {
    CharacterControllerBase* character = m_Character.Get();
    if (!character) return;
    if (!m_Goal) {
        Log::Warning("Goal of PlaneLaunchTrigger is not assigned. Can't launch");
        return;
    }
    m_IsLaunching = true;
    m_StartTime = Now();
    character->m_MovementIsLocked = true;
    m_CharacterStartPosition = character->GetSceneObject().GetPosition();
    // OnFixedStep compares against this count to notice a respawn during the flight.
    m_SpawnCountAtStart = character->GetSpawnCount();
    // Whatever the hero stood on or held must not carry it through the air.
    if (ControlledCollider* collider = character->GetCollider()) collider->ClearColPoints();
}

void PlaneLaunchTrigger::OnFixedStep() {
    if (!m_IsLaunching) return;
    CharacterControllerBase* character = m_Character.Get();
    const SceneObject* goal = m_Goal.Get();
    // Tested before the elapsed time, so a character that died or respawned is not moved to the
    // goal when the duration runs out.
    if (!character || !goal || !character->IsEnabled() || character->GetSpawnCount() != m_SpawnCountAtStart) {
        CancelLaunch();
        return;
    }
    const double elapsed = Now() - m_StartTime;
    // A duration of 0 ends the flight here on its first step, so the division below never sees a
    // zero.
    if (elapsed >= m_Duration) {
        EndLaunch();
        return;
    }
    const float t = static_cast<float>(elapsed / m_Duration);
    // With m_LaunchHeight 4, t = 0.5 lifts by 4 at the middle of the path and t = 0.25 by about
    // 2.8; at both ends the lift is practically 0.
    const float h = m_LaunchHeight * std::sin(t * kLaunchPi);
    const Vec3 from = m_CharacterStartPosition;
    character->SetPosition(from + (goal->GetPosition() - from) * Clamp01(t) + Vec3::Up() * h);
    // Set again on every flight step, so an unlock by other code does not last beyond the next
    // one.
    character->m_MovementIsLocked = true;
}

void PlaneLaunchTrigger::EndLaunch() {
    m_IsLaunching = false;
    CharacterControllerBase* character = m_Character.Get();
    if (!character) return;
    character->m_MovementIsLocked = false;
    // At the goal itself: the last flight step may lie up to a step short of it, or far short after a hitch.
    if (const SceneObject* goal = m_Goal.Get()) character->SetPosition(goal->GetPosition());
    if (m_ResetVelocityAfterLaunch) {
        if (ControlledCollider* collider = character->GetCollider()) collider->m_Velocity = Vec2::Zero();
    }
}

void PlaneLaunchTrigger::CancelLaunch() {
    m_IsLaunching = false;
    if (CharacterControllerBase* character = m_Character.Get()) character->m_MovementIsLocked = false;
}

void PlaneLaunchTrigger::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Goal", m_Goal);
    v.Field("m_Duration", m_Duration);
    v.Field("m_LaunchHeight", m_LaunchHeight);
    v.Field("m_ResetVelocityAfterLaunch", m_ResetVelocityAfterLaunch);
}

VELMAR_REGISTER_COMPONENT(PlaneLaunchTrigger);

}  // namespace velmar
