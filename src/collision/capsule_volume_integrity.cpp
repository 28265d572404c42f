#include "collision/capsule_volume_integrity.hpp"

#include "collision/capsule_transform.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void CapsuleVolumeIntegrity::OnLink() {
    if (m_ControlledCollider.IsMissing()) m_ControlledCollider = GetComponent<ControlledCapsuleCollider>();
}

void CapsuleVolumeIntegrity::FillMissingReferences() {
    // The collider makes (or adopts) the physics-world capsule and its body in its link hook.
    ControlledCapsuleCollider* collider = m_ControlledCollider.Get();
    if (m_CapsuleCollider.IsMissing() && collider && collider->GetBodyCollider()) {
        m_CapsuleCollider = collider->GetBodyCollider();
    }
    if (m_CapsuleCollider.IsMissing()) {
        for (Collider* c : GetSceneObject().GetComponents<Collider>()) {
            if (c->GetShape() == ColliderShape::Capsule) {
                m_CapsuleCollider = c;
                break;
            }
        }
    }
    if (m_RigidBody.IsMissing()) m_RigidBody = GetComponent<Rigidbody>();
}

bool CapsuleVolumeIntegrity::ReferencesPresent() const {
    return m_RigidBody && m_ControlledCollider && m_CapsuleCollider;
}

void CapsuleVolumeIntegrity::OnCreate() {
    FillMissingReferences();
    if (!ReferencesPresent()) {
        Log::Error("Missing references on CapsuleVolumeIntegrity");
        return;
    }
    // Moved by the game only: no gravity, no depenetration of its own, touches of other moving (kinematic)
    // colliders reported so that the push-out sees platforms pressing in.
    Rigidbody* body = m_RigidBody.Get();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    body->SetReportKinematicContacts(true);
    m_CapsuleCollider->SetRadius(m_ControlledCollider->GetRadius());
}

void CapsuleVolumeIntegrity::OnFixedStep() {
    // References can die after creation (a collider removed by a level script): skip while any is missing.
    if (!ReferencesPresent()) {
        m_IsBeingSquished = false;
        return;
    }
    ControlledCapsuleCollider* collider = m_ControlledCollider.Get();
    collider->CheckForUpdatedPosition();
    const CapsuleTransform& capsule = collider->GetCapsuleTransform();
    m_IsBeingSquished = m_IsActive && capsule.IsBeingSquished(m_SquishRadius);
    m_CapsuleCollider->SetRadius(collider->GetRadius());
    m_CapsuleCollider->SetHeight(capsule.GetLength() + 2.0f * collider->GetRadius());
    const SceneObject& self = GetSceneObject();
    m_RigidBody->MovePosition(self.GetPosition());
    // The body follows the capsule's tilt too, so writing its pose back never turns the character.
    m_RigidBody->MoveRotation(self.GetRotation());
}

void CapsuleVolumeIntegrity::ResolveCollision(const Collision& a_Collision) {
    if (!m_IsActive || !IsEnabled() || !ReferencesPresent()) return;
    ControlledCapsuleCollider* collider = m_ControlledCollider.Get();
    const uint64_t step = GetEngine().GetClock().GetStepCount();
    if (step != m_PushStep) {
        m_PushStep = step;
        m_PushThisStep = Vec3::Zero();
    }
    bool moved = false;
    for (const ContactPoint& contact : a_Collision.contacts) {
        const Vec3 n = Vec3(contact.normal.x, contact.normal.y, 0.0f).Normalized();
        if (n.SqrLength() == 0.0f || !IsFinite(contact.separation)) continue;
        // Contacts of one press report the same depth; what earlier pushes already undid is not pushed again.
        const float depth = -contact.separation - m_CheckDistance - Dot(m_PushThisStep, n);
        if (depth <= 0.0f) continue;
        collider->CheckForUpdatedPosition();
        // Swept, so a press from above never pushes the character through the floor: what is in the way
        // stops the push (and the squish test then sees the press reach the core).
        const Vec3 before = collider->GetCapsuleTransform().GetPosition();
        Vec2 scratchVelocity;
        collider->TryMove(n * depth, scratchVelocity);
        m_PushThisStep += n * depth;
        moved = moved || Differ(collider->GetCapsuleTransform().GetPosition(), before);
    }
    if (moved) collider->UpdateContextInfo();
}

void CapsuleVolumeIntegrity::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_RigidBody", m_RigidBody);
    v.Field("m_ControlledCollider", m_ControlledCollider);
    v.Field("m_CapsuleCollider", m_CapsuleCollider);
    v.Field("m_CheckDistance", m_CheckDistance);
    v.Field("m_SquishRadius", m_SquishRadius);
}

VELMAR_REGISTER_COMPONENT(CapsuleVolumeIntegrity);

}  // namespace velmar
