/*
 * Turns the level about a corner over several physics steps. A collider entering a
 * WorldTurnTrigger is handed to its WorldTurnPoint, which checks that it belongs to the turner's
 * character, works out a signed angle and calls StartTurning. That hangs the level under the axis
 * object, puts an anchor where the character stands and locks the character's movement.
 * OnFixedStep then advances the angle and moves the character to the anchor, until EndTurning sets
 * the final angle and unlocks it. The axis keeps its angle between turns, so a new turn starts
 * from there.
 */
#include "level/world_turner.hpp"

#include <algorithm>
#include <cmath>

#include "character/character_controller_base.hpp"
#include "level/turn_character.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"

namespace velmar {

Ref<WorldTurner> WorldTurner::worldTurner;
VELMAR_CLASS_WIDE_FIELD(WorldTurner::worldTurner);

// ---- WorldTurner ----

void WorldTurner::OnCreate() {
    worldTurner = this;
    m_Character = FindTurnCharacter(GetScene());
    // Both helpers start as children of the level. The anchor stays one, so the turning level
    // carries it; StartTurning takes the axis out.
    SceneObject* anchor = GetScene().CreateObject("CharacterAnchor");
    anchor->SetParent(&GetSceneObject(), true);
    m_CharacterAnchor = anchor;
    SceneObject* axis = GetScene().CreateObject("WorldAxisTransform");
    axis->SetParent(&GetSceneObject(), true);
    m_AxisTransform = axis;
}

void WorldTurner::OnDestroy() {
    // A turner created later has already replaced the shared reference, which must then survive
    // this one's destruction.
    if (worldTurner == this) worldTurner.Reset();
}

SceneObject* WorldTurner::GetCharacterObject() const {
    CharacterControllerBase* character = m_Character.Get();
    return character ? &character->GetSceneObject() : nullptr;
}

CharacterControllerBase* WorldTurner::GetCharacter() const { return m_Character.Get(); }

double WorldTurner::Now() const { return GetEngine().GetClock().GetFixedTime(); }

void WorldTurner::StartTurning(Vec3 a_AxisPoint, SceneObject* a_TriggerTransform, float a_Angle,
                               float a_Time) {
    CharacterControllerBase* character = m_Character.Get();
    SceneObject* axis = m_AxisTransform.Get();
    if (!character) {
        Log::Error("No reference to character in WorldTurner script. Cannot turn without character");
        return;
    }
    if (!axis) return;
    SceneObject& world = GetSceneObject();
    // The order matters. An earlier turn left the level under the axis, so the level is detached
    // before the axis moves, or it would be dragged along. On the first turn the axis is still the
    // level's child and has to leave it before it can become its parent.
    world.SetParent(nullptr, true);
    axis->SetParent(nullptr, true);
    axis->SetPosition(a_AxisPoint);
    world.SetParent(axis, true);
    if (!a_TriggerTransform) {
        Log::Info("No trigger transform given, cannot rotate");
        return;
    }
    m_TriggerTransform = a_TriggerTransform;
    if (SceneObject* anchor = m_CharacterAnchor.Get())
        anchor->SetPosition(character->GetSceneObject().GetPosition());
    m_IsRotating = true;
    m_StartTime = Now();
    m_RotationDuration = a_Time;
    m_StartRotationY = axis->GetRotation().EulerAngles().y;
    // Not wrapped to 360: from 270 a turn of 90 ends at 360, so the interpolation runs on upwards
    // instead of back down to 0.
    m_EndRotationY = m_StartRotationY + a_Angle;
    character->m_MovementIsLocked = true;
}

void WorldTurner::OnFixedStep() {
    if (!m_IsRotating) return;
    const double elapsed = Now() - m_StartTime;
    // Tested before the division below, so a duration of 0 ends the turn here.
    if (elapsed >= m_RotationDuration) {
        EndTurning();
        return;
    }
    // For a turn from 0 to 90 degrees in 0.6 s, 0.3 s elapsed gives t = 0.5 and an angle of 45.
    const float t = std::clamp(static_cast<float>(elapsed / m_RotationDuration), 0.0f, 1.0f);
    const float a = m_StartRotationY + (m_EndRotationY - m_StartRotationY) * t;
    currentAngle = a;
    if (SceneObject* axis = m_AxisTransform.Get()) axis->SetRotation(Quat::AngleAxis(a, Vec3::Up()));
    CharacterControllerBase* character = m_Character.Get();
    SceneObject* anchor = m_CharacterAnchor.Get();
    if (character && anchor) MoveTurnCharacter(*character, anchor->GetPosition());
}

void WorldTurner::EndTurning() {
    m_IsRotating = false;
    // The steps stop short of the end, so the exact end angle is set here, even when the character
    // is gone.
    if (SceneObject* axis = m_AxisTransform.Get())
        axis->SetRotation(Quat::AngleAxis(m_EndRotationY, Vec3::Up()));
    CharacterControllerBase* character = m_Character.Get();
    SceneObject* anchor = m_CharacterAnchor.Get();
    if (!character) return;
    if (anchor) {
        const Vec3 a = anchor->GetPosition();
        // Back into the play plane through the turn point.
        const SceneObject* point = m_TriggerTransform.Get();
        // TryTurning puts the axis through the turn point, so turning leaves that point where it
        // was and its z can be used. If the point is gone, the anchor's z is kept.
        MoveTurnCharacter(*character, Vec3(a.x, a.y, point ? point->GetPosition().z : a.z));
    }
    character->m_MovementIsLocked = false;
}

void WorldTurner::AbortTurning() {
    if (!m_IsRotating) return;
    m_IsRotating = false;
    if (CharacterControllerBase* character = m_Character.Get()) character->m_MovementIsLocked = false;
}

float WorldTurner::GetAxisAngle() const {
    const SceneObject* axis = m_AxisTransform.Get();
    return axis ? axis->GetRotation().EulerAngles().y : 0.0f;
}

// Turns the level about the axis point of the latest turn, because StartTurning leaves the level
// parented to the axis.
void WorldTurner::SetAxisAngle(float degrees) {
    if (SceneObject* axis = m_AxisTransform.Get()) axis->SetRotation(Quat::AngleAxis(degrees, Vec3::Up()));
}

// ---- WorldTurnPoint ----

void WorldTurnPoint::Reflect(FieldVisitor& v) {
    v.Field("m_RotationDuration", m_RotationDuration);
    v.Field("m_LeftAngle", m_LeftAngle);
    v.Field("m_RightAngle", m_RightAngle);
}

void WorldTurnPoint::OnCreate() { m_WorldTurner = GetScene().FindComponent<WorldTurner>(true); }

// The angle is applied about world up to the object's own right axis, so the direction follows the
// object when the level turns.
Vec3 WorldTurnPoint::GetLeftDirection() const {
    return Quat::AngleAxis(m_LeftAngle, Vec3::Up()) * GetSceneObject().GetRight();
}

Vec3 WorldTurnPoint::GetRightDirection() const {
    return Quat::AngleAxis(m_RightAngle, Vec3::Up()) * GetSceneObject().GetRight();
}

void WorldTurnPoint::TryTurning(SceneObject& a_Object) {
    WorldTurner* turner = m_WorldTurner.Get();
    if (!turner) {
        Log::Error("Could not find WorldTurner object on WorldTurnPoint script. Cannot turn the world");
        return;
    }
    if (turner->GetCharacterObject() != &a_Object) return;
    // A turn trigger reached while the world is still turning would restart the turn from a mid angle.
    if (turner->IsRotating()) return;
    Vec3 v = a_Object.GetPosition() - GetSceneObject().GetPosition();
    // Only the horizontal direction from the corner to the character counts, not how high it jumps
    // in.
    v.y = 0.0f;
    v = v.Normalized();
    const Vec3 left = GetLeftDirection();
    const Vec3 right = GetRightDirection();
    // The arm more nearly in line with the character is the one it came along, whichever way that
    // arm's direction points; the turn is the other arm's angle minus this one's. With left 0 and
    // right 90, arriving along the left arm gives 90, along the right arm -90.
    float b = std::fabs(Dot(v, left)) > std::fabs(Dot(v, right)) ? m_RightAngle - m_LeftAngle
                                                                 : m_LeftAngle - m_RightAngle;
    // Takes the shorter way round: 270 becomes -90, and -270 becomes 90.
    if (std::fabs(b) > 180.0f) b = b > 0.0f ? b - 360.0f : b + 360.0f;
    turner->StartTurning(GetSceneObject().GetPosition(), &GetSceneObject(), b, m_RotationDuration);
}

// ---- WorldTurnTrigger ----

void WorldTurnTrigger::Reflect(FieldVisitor& v) { v.Field("m_ActualTurnPoint", m_ActualTurnPoint); }

void WorldTurnTrigger::OnEntered(SceneObject& other) {
    WorldTurnPoint* point = m_ActualTurnPoint.Get();
    // A corner switched off (a level event decides whether it turns) is passed straight through.
    if (point && point->IsActiveAndEnabled()) point->TryTurning(other);
}

VELMAR_REGISTER_COMPONENT(WorldTurner);
VELMAR_REGISTER_COMPONENT(WorldTurnPoint);
void WorldTurnTrigger::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(WorldTurnTrigger);

}  // namespace velmar
