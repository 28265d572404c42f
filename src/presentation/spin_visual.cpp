/*
 * Advances an angle by the scaled frame time and writes it as the object's local rotation, so a
 * turning parent still carries it along.
 */
#include "presentation/spin_visual.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void SpinVisual::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_DegreesPerSecond", m_DegreesPerSecond);
}

void SpinVisual::OnFrame() {
    // Scaled time: a paused game stops the blade too.
    const float dt = static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    // The remainder keeps the angle within one turn, so float precision does not fade over a long
    // session.
    m_Angle = std::fmod(m_Angle + m_DegreesPerSecond * dt, 360.0f);
    GetSceneObject().SetLocalRotation(Quat::AngleAxis(-m_Angle, Vec3::Forward()));
}

VELMAR_REGISTER_COMPONENT(SpinVisual);

}  // namespace velmar
