/*
 * Keeps a body's settings and state on the component and passes changes to the live Bullet body
 * when there is a dynamic one. Velocity reads prefer that body and fall back to m_State. Forces
 * and kinematic move targets are parked in m_State for the simulation step, while enabling, mass
 * and kinematic changes go through Rebuild.
 */
#include "platform/physics/rigidbody.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The cast is unchecked: the engine's physics must be the Bullet world, or every call through here
// is undefined behaviour.
BulletPhysicsWorld& World(const Component& c) {
    return static_cast<BulletPhysicsWorld&>(c.GetEngine().Physics());
}

}  // namespace

// m_State is not visited, so velocities, pending force and move targets stay out of the reflected
// fields.
void Rigidbody::Reflect(FieldVisitor& v) {
    v.Field("mass", mass);
    v.Field("isKinematic", isKinematic);
    v.Field("useGravity", useGravity);
    v.Field("drag", drag);
    v.Field("angularDrag", angularDrag);
    v.Field("freezeRotation", freezeRotation);
    v.Field("reportKinematicContacts", reportKinematicContacts);
}

void Rigidbody::OnEnable() { Rebuild(); }
void Rigidbody::OnDisable() { Rebuild(); }

void Rigidbody::Rebuild() {
    // A destroyed object is skipped, so disabling during its teardown does not request a new body.
    if (!GetSceneObject().IsDestroyed()) World(*this).RebuildBody(GetSceneObject());
}

Vec3 Rigidbody::GetVelocity() const {
    if (const btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject()))
        return FromBt(body->getLinearVelocity());
    return m_State.velocity;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (!IsFinite(velocity)) {
        Log::Error("Rigidbody on \"" + GetSceneObject().GetName() + "\": velocity is not finite; unchanged");
        return;
    }
    // Stored before the lookup, so a velocity set while no dynamic body exists is still returned
    // by GetVelocity.
    m_State.velocity = velocity;
    if (btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject())) {
        body->setLinearVelocity(ToBt(velocity));
        // Bullet does not wake a sleeping body when its velocity is set, and a sleeping body does
        // not move.
        body->activate(true);
    }
}

Vec3 Rigidbody::GetAngularVelocity() const {
    if (const btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject()))
        return FromBt(body->getAngularVelocity());
    return m_State.angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (!IsFinite(velocity)) {
        Log::Error("Rigidbody on \"" + GetSceneObject().GetName() +
                   "\": angular velocity is not finite; unchanged");
        return;
    }
    m_State.angularVelocity = velocity;
    if (btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject())) {
        body->setAngularVelocity(ToBt(velocity));
        body->activate(true);
    }
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    if (!IsFinite(impulse)) {
        Log::Error("Rigidbody on \"" + GetSceneObject().GetName() + "\": impulse is not finite; ignored");
        return;
    }
    // Without a dynamic body the impulse is dropped, unlike a velocity. With mass 2, an impulse of
    // 10 adds 5 to the speed.
    if (btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject())) {
        body->applyCentralImpulse(ToBt(impulse));
        body->activate(true);
        m_State.velocity = FromBt(body->getLinearVelocity());
    }
}

void Rigidbody::AddForce(Vec3 force) {
    if (!IsFinite(force)) {
        Log::Error("Rigidbody on \"" + GetSceneObject().GetName() + "\": force is not finite; ignored");
        return;
    }
    // Calls before a step add up: two forces of 10 along y make 20.
    m_State.pendingForce += force;
}

void Rigidbody::MovePosition(Vec3 position) {
    if (!IsFinite(position)) {
        Log::Error("Rigidbody on \"" + GetSceneObject().GetName() + "\": move target is not finite; ignored");
        return;
    }
    if (!isKinematic) {
        GetSceneObject().SetPosition(position);
        return;
    }
    // The flag is needed because the zero vector is a valid target. A second call before the step
    // replaces the first.
    m_State.hasMoveTarget = true;
    m_State.movePosition = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
    if (!isKinematic) {
        GetSceneObject().SetRotation(rotation);
        return;
    }
    m_State.hasRotationTarget = true;
    m_State.moveRotation = rotation.Normalized();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (isKinematic == kinematic) return;
    if (btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject())) {
        // Read before the rebuild, while the dynamic body still holds the current motion.
        m_State.velocity = FromBt(body->getLinearVelocity());
        m_State.angularVelocity = FromBt(body->getAngularVelocity());
    }
    isKinematic = kinematic;
    // A disabled component just keeps the new flag; OnEnable rebuilds later.
    if (IsActiveAndEnabled()) Rebuild();
}

void Rigidbody::SetMass(float m) {
    // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
    if (!(m > 0.0f) || !std::isfinite(m)) {
        Log::Error("Rigidbody on \"" + GetSceneObject().GetName() + "\": mass must be positive, got " +
                   std::to_string(m) + "; kept " + std::to_string(mass));
        return;
    }
    mass = m;
    if (IsActiveAndEnabled()) Rebuild();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity = use;
    if (btRigidBody* body = World(*this).FindDynamicBody(GetSceneObject())) {
        // Bullet keeps gravity per body, so a live one must be told; waking it lets a resting body
        // start to fall.
        body->setGravity(use ? ToBt(World(*this).GetGravity()) : btVector3(0, 0, 0));
        body->activate(true);
    }
}

void Rigidbody::SetReportKinematicContacts(bool report) { reportKinematicContacts = report; }

VELMAR_REGISTER_COMPONENT(Rigidbody);

}  // namespace velmar
