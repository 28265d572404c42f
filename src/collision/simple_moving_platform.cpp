/*
 * Derives the platform's pose from a step count instead of adding to the last pose. OnFirstStep
 * has to run before the pose is placed, since it records the local start pose that the formulas
 * build on. Each fixed step then raises the count and moves the object and, if there is one, its
 * rigidbody.
 */
#include "collision/simple_moving_platform.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void SimpleMovingPlatform::OnFirstStep() {
    m_StartPosition = GetSceneObject().GetLocalPosition();
    m_StartRotation = GetSceneObject().GetLocalRotation();
    m_Steps = 0;
}

double SimpleMovingPlatform::GetTime() const {
    return static_cast<double>(m_Steps) * GetEngine().GetClock().GetFixedStep();
}

Vec3 SimpleMovingPlatform::PositionAt(double seconds) const {
    double s = seconds;
    if (m_TravelTime > 0.0f) {
        const double t = m_TravelTime;
        const double u = std::fmod(seconds, 2.0 * t);
        // Folds time into a back-and-forth wave: with a travel time of 2, second 3 gives u = 3 and
        // s = 4 - 3 = 1.
        s = u <= t ? u : 2.0 * t - u;
    }
    return m_StartPosition + m_Velocity * static_cast<float>(s);
}

Quat SimpleMovingPlatform::RotationAt(double seconds) const {
    // Wrapped in double before narrowing, so long runs keep float precision: 90 degrees per second
    // for 5 seconds is 450, hence 90.
    const float degrees = static_cast<float>(std::fmod(static_cast<double>(m_AngularSpeed) * seconds, 360.0));
    return (Quat::AngleAxis(degrees, Vec3::Forward()) * m_StartRotation).Normalized();
}

void SimpleMovingPlatform::OnFixedStep() {
    ++m_Steps;
    Place();
}

void SimpleMovingPlatform::Place() {
    const double t = GetTime();
    SceneObject& object = GetSceneObject();
    // In the parent's frame, so a platform under the turning world turns with it. Queries see the new pose
    // at once; a kinematic body follows in the next simulation step.
    object.SetLocalPose(PositionAt(t), RotationAt(t));
    if (auto* body = GetComponent<Rigidbody>()) {
        body->MovePosition(object.GetPosition());
        body->MoveRotation(object.GetRotation());
    }
}

void SimpleMovingPlatform::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Velocity", m_Velocity);
    v.Field("m_TravelTime", m_TravelTime);
    v.Field("m_AngularSpeed", m_AngularSpeed);
}

VELMAR_REGISTER_COMPONENT(SimpleMovingPlatform);

}  // namespace velmar
