/*
 * Turns contacts of the character's collider into particle bursts. The jump spawner acts on the
 * controller's event, while the other three poll the collider at fixed steps and skip a step in
 * which it did not move. All four pick a point and a normal and hand them to OrientAndEmit, which
 * moves the particle system itself before emitting. A particle system shared between spawners
 * therefore stays where the last burst put it.
 */
#include "presentation/particle_spawners.hpp"

#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The up hint of every spawner's turn: the local y axis points at the camera side of the play plane.
constexpr Vec3 kUpHint{0.0f, 0.0f, -1.0f};

Vec3 Plane(Vec2 v) { return {v.x, v.y, 0.0f}; }

// The collider moved in this step. One that has not (a dead hero, a character locked at a corner) keeps the
// velocity and the contacts of its last move, which must not raise dust or sparks step after step.
bool MovedThisStep(const ControlledCapsuleCollider& collider, const Component& reader) {
    return collider.GetCollisionInfoStep() == reader.GetEngine().GetClock().GetStepCount();
}

}  // namespace

// The pose is set before Emit so that the burst starts from the new place. A zero direction has no
// rotation to look along, so the system then keeps its last turn.
void OrientAndEmit(ParticleSystem& system, Vec3 point, Vec3 direction, int count) {
    SceneObject& o = system.GetSceneObject();
    o.SetPosition(point);
    if (direction.Normalized() != Vec3{}) o.SetRotation(LookRotation(direction, kUpHint));
    system.Emit(count);
}

// ---- jumps ----------------------------------------------------------------------------------------

void OnJumpParticleSpawner::Reflect(FieldVisitor& v) {
    v.Field("m_CharacterController", m_CharacterController);
    v.Field("m_Collider", m_Collider);
    v.Field("m_ParticleSystem", m_ParticleSystem);
    v.Field("m_EmissionCount", m_EmissionCount);
}

// The listener captures this component, so it has to be removed in OnDisable; the returned id is
// kept for that.
void OnJumpParticleSpawner::OnEnable() {
    if (GroundedCharacterController* controller = m_CharacterController.Get())
        m_Listener = controller->OnJump.AddListener(*this, [this] { SpawnParticles(); });
}

void OnJumpParticleSpawner::OnDisable() {
    if (GroundedCharacterController* controller = m_CharacterController.Get(); controller && m_Listener != 0)
        controller->OnJump.RemoveListener(m_Listener);
    // Zero stands for no subscription, so a second OnDisable removes nothing.
    m_Listener = 0;
}

// The cases are tried in order, so a hero who stands on the ground beside a wall raises dust from
// the ground. A single side probe touching is not enough to count as a wall.
void OnJumpParticleSpawner::SpawnParticles() {
    ControlledCapsuleCollider* collider = m_Collider.Get();
    ParticleSystem* particles = m_ParticleSystem.Get();
    if (!collider || !particles) return;
    Vec3 p;
    Vec3 d;
    if (collider->IsGrounded()) {
        p = collider->GetGroundedInfo().GetPoint();
        d = Plane(collider->GetGroundedInfo().GetNormal());
    } else if (collider->GetSideCastInfo().m_WallCastCount > 1) {
        p = collider->GetSideCastInfo().GetSidePoint();
        d = Plane(collider->GetSideCastInfo().GetSideNormal());
    } else {
        // The length spans the centres of the two round ends, so the bottom lies half of it plus
        // one radius below the centre. Length 1 and radius 0.5 put the point 1 unit down along the
        // capsule's own up direction.
        const Vec3 up = collider->GetUpDirection();
        p = collider->GetCapsuleTransform().GetPosition() - up * (collider->GetLength() * 0.5f) -
            up * collider->GetRadius();
        d = up;
    }
    OrientAndEmit(*particles, p, d, m_EmissionCount);
}

// ---- running --------------------------------------------------------------------------------------

void OnRunParticleSpawner::Reflect(FieldVisitor& v) {
    v.Field("m_Collider", m_Collider);
    v.Field("m_LowThreshold", m_LowThreshold);
    v.Field("m_HighThreshold", m_HighThreshold);
    v.Field("m_ParticleSystem", m_ParticleSystem);
    v.Field("m_LowEmissionCount", m_LowEmissionCount);
    v.Field("m_HighEmissionCount", m_HighEmissionCount);
}

void OnRunParticleSpawner::OnFixedStep() {
    ControlledCapsuleCollider* collider = m_Collider.Get();
    ParticleSystem* particles = m_ParticleSystem.Get();
    if (!collider || !particles || !collider->IsGrounded() || !MovedThisStep(*collider, *this)) return;
    const Vec2 v = collider->GetVelocity();
    const Vec2 n = collider->GetGroundedInfo().GetNormal();
    // The dot product keeps just the part of the velocity that runs along the ground, so speed
    // into or away from the surface does not count.
    const float s = Dot(v, CState::GetDirectionAlongNormal(v, n));
    if (s < m_LowThreshold) return;
    // With the default values a speed of 12 passes the low threshold but emits 0 particles, and 20
    // emits 1 per step. The rate therefore follows the fixed step, not the frame rate.
    OrientAndEmit(*particles, collider->GetGroundedInfo().GetPoint(), Plane(n),
                  s >= m_HighThreshold ? m_HighEmissionCount : m_LowEmissionCount);
}

// ---- wall slides ----------------------------------------------------------------------------------

void OnWallSlideParticleSpawner::Reflect(FieldVisitor& v) {
    v.Field("m_Collider", m_Collider);
    v.Field("m_Threshold", m_Threshold);
    v.Field("m_ParticleSystem", m_ParticleSystem);
    v.Field("m_EmissionCount", m_EmissionCount);
}

void OnWallSlideParticleSpawner::OnFixedStep() {
    ControlledCapsuleCollider* collider = m_Collider.Get();
    ParticleSystem* particles = m_ParticleSystem.Get();
    if (!collider || !particles || !MovedThisStep(*collider, *this)) return;
    const CSideCastInfo& side = collider->GetSideCastInfo();
    // Asks for at least two touching side probes, the same bar the jump spawner sets for a wall.
    if (side.m_WallCastCount < 2) return;
    const Vec2 v = collider->GetVelocity();
    // Measured along the wall in whichever direction he moves, as on the ground, so pressing
    // straight into the wall adds nothing.
    const float s = Dot(v, CState::GetDirectionAlongNormal(v, side.GetSideNormal()));
    if (s < m_Threshold) return;
    OrientAndEmit(*particles, side.GetSidePoint(), Plane(side.GetSideNormal()), m_EmissionCount);
}

// ---- hard hits ------------------------------------------------------------------------------------

void OnCollisionParticleSpawner::Reflect(FieldVisitor& v) {
    v.Field("m_Collider", m_Collider);
    v.Field("m_Threshold", m_Threshold);
    v.Field("m_ParticleSystem", m_ParticleSystem);
    v.Field("m_EmissionCount", m_EmissionCount);
}

void OnCollisionParticleSpawner::OnFixedStep() {
    ControlledCapsuleCollider* collider = m_Collider.Get();
    ParticleSystem* particles = m_ParticleSystem.Get();
    if (!collider || !particles || !MovedThisStep(*collider, *this)) return;
    // One step can hold several collisions, and each one that loses enough speed gets its own
    // burst at its own point. The list outlives the step that filled it, which is why the check
    // above must come first.
    for (const CapsuleCollisionOccurrance& c : collider->GetCollisionInfo())
        if (c.m_VelocityLossPure.Length() >= m_Threshold)
            OrientAndEmit(*particles, c.m_Point, c.m_Normal, m_EmissionCount);
}

VELMAR_REGISTER_COMPONENT(OnJumpParticleSpawner);
VELMAR_REGISTER_COMPONENT(OnRunParticleSpawner);
VELMAR_REGISTER_COMPONENT(OnWallSlideParticleSpawner);
VELMAR_REGISTER_COMPONENT(OnCollisionParticleSpawner);

}  // namespace velmar
