/*
 * Adds a small turn to the object's current rotation on each physics step.
 */
#include "level/rotator.hpp"

#include "level/mover_pose.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void Rotator::OnFixedStep() {
    // Rate times step length: 90 degrees per second with a step of 0.02 s turns the object by 1.8
    // degrees.
    RotateMoverAboutOwnAxis(GetSceneObject(), Vec3::Forward(),
                            GetEngine().GetClock().GetFixedStepF() * m_MovementSpeed);
}

void Rotator::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_MovementSpeed", m_MovementSpeed);
}

VELMAR_REGISTER_COMPONENT(Rotator);

}  // namespace velmar
