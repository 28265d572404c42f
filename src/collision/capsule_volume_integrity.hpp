#pragma once
// Keeps the character's physics-world capsule (the one triggers and other bodies see) in line with the
// game's swept capsule, pushes the game's capsule out when the physics world reports something pressing into
// it (a moving platform, a closing door), and tells whether something has reached its core (squished).
#include <cstdint>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class Collider;
class ControlledCapsuleCollider;
class Rigidbody;
struct Collision;

class CapsuleVolumeIntegrity : public Component {
public:
    void ToggleCollisionsActive() { m_IsActive = !m_IsActive; }
    bool IsBeingSquished() const { return m_IsBeingSquished; }
    // Push-out for one reported touch: by how much the report says the other collider is inside, less the
    // check distance, along the contact normal (which points from the other collider towards this one),
    // swept so that other geometry stops it.
    void ResolveCollision(const Collision& a_Collision);

    StepPhase GetStepPhase() const override { return StepPhase::Integrity; }
    void OnLink() override;
    void OnCreate() override;
    void OnFixedStep() override;
    void OnCollisionEnter(const Collision& collision) override { ResolveCollision(collision); }
    void OnCollisionStay(const Collision& collision) override { ResolveCollision(collision); }
    void Reflect(FieldVisitor& v) override;

    // Settings. References left empty become the ones on the same object: the collider when the component
    // is linked, the physics-world capsule and the body (which the collider makes) when it is created.
    Ref<Rigidbody> m_RigidBody;
    Ref<ControlledCapsuleCollider> m_ControlledCollider;
    Ref<Collider> m_CapsuleCollider;
    float m_CheckDistance = 0.02f;  // depth of a press that is tolerated
    float m_SquishRadius = 0.05f;   // radius of the core that must stay free
    bool m_IsActive = true;

    // Result of the last step's test; read by the squish respawner.
    bool m_IsBeingSquished = false;

private:
    bool ReferencesPresent() const;
    void FillMissingReferences();

    // Push already applied in the current step, so several contacts of one press push once.
    Vec3 m_PushThisStep;
    uint64_t m_PushStep = 0;
};

}  // namespace velmar
