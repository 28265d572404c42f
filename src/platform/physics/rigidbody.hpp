#pragma once
// A rigid body on a scene object: its colliders (on the same object) move with it. A dynamic body is moved by
// the simulation (gravity, velocity, impulses, contacts) and writes its pose to the object after each
// simulation step. A kinematic body is moved by the game: MovePosition/MoveRotation take effect at the next
// simulation step, and moving the object directly moves its colliders for queries at once.
//
// A dynamic body simulates its first collider; further colliders on the object and colliders on its children
// follow it as kinematic shapes (one step behind in the simulation; at once for queries), and never collide
// with the body they belong to. Triangle meshes cannot be dynamic: a dynamic body with a mesh collider runs
// as kinematic.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class Rigidbody : public Component {
public:
    Vec3 GetVelocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 GetAngularVelocity() const;  // radians per second about world axes
    void SetAngularVelocity(Vec3 velocity);
    // An instantaneous change of momentum (mass × velocity), applied at once to a dynamic body.
    void AddImpulse(Vec3 impulse);
    // A force in newtons, applied during the next simulation step only.
    void AddForce(Vec3 force);
    // Kinematic bodies: where the body moves in the next simulation step (the object follows after it).
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic);
    float GetMass() const { return mass; }
    void SetMass(float mass);
    bool UsesGravity() const { return useGravity; }
    void SetUseGravity(bool use);
    // Report touches of this kinematic body with static and other kinematic colliders (off by default, as
    // such pairs exert no forces on each other).
    void SetReportKinematicContacts(bool report);
    bool ReportsKinematicContacts() const { return reportKinematicContacts; }

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Settings.
    float mass = 1.0f;  // kg
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;          // linear damping, 1/s
    float angularDrag = 0.05f;  // angular damping, 1/s
    bool freezeRotation = false;
    bool reportKinematicContacts = false;

    // Live state the world reads and writes.
    struct State {
        Vec3 velocity;
        Vec3 angularVelocity;
        Vec3 pendingForce;
        bool hasMoveTarget = false;
        Vec3 movePosition;
        bool hasRotationTarget = false;
        Quat moveRotation;
    };
    State m_State;

private:
    void Rebuild();
};

}  // namespace velmar
