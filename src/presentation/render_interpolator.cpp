/*
 * Shows an object smoothly although its mover changes only at fixed steps. OnFixedStep shifts the
 * current sample into the last one and reads the mover again; OnLateFrame blends or projects from
 * these samples by how far the frame lies past the step. OnCreate must fill both samples first,
 * and without a mover all three do nothing.
 */
#include "presentation/render_interpolator.hpp"

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void FixedUpdateRenderInterpolator::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_ActualMover", m_ActualMover);
    v.Field("m_SpriteInterpolation", m_SpriteInterpolation);
}

void FixedUpdateRenderInterpolator::OnCreate() {
    SceneObject* mover = m_ActualMover.Get();
    if (!mover) return;
    // Both samples start equal, so there is no false movement before the first step.
    m_LastFixedUpdatePosition = m_CurrentFixedUpdatePosition = mover->GetPosition();
    m_LastFixedUpdateRotation = m_CurrentFixedUpdateRotation = mover->GetRotation();
    m_LastDisplacement = {};
    m_LastRotation = Quat::Identity();
}

void FixedUpdateRenderInterpolator::OnFixedStep() {
    SceneObject* mover = m_ActualMover.Get();
    if (!mover) return;
    m_LastFixedUpdatePosition = m_CurrentFixedUpdatePosition;
    m_CurrentFixedUpdatePosition = mover->GetPosition();
    // After a jump of, say, 1.5 the two samples are made equal, so the object appears at the new
    // place at once. The displacement below is computed after this and becomes zero, which keeps
    // Extrapolate from shooting onwards.
    if (Distance(m_LastFixedUpdatePosition, m_CurrentFixedUpdatePosition) > kTeleportDistance) {
        m_LastFixedUpdatePosition = m_CurrentFixedUpdatePosition;
    }
    m_LastFixedUpdateRotation = m_CurrentFixedUpdateRotation;
    m_CurrentFixedUpdateRotation = mover->GetRotation();
    m_LastDisplacement = m_CurrentFixedUpdatePosition - m_LastFixedUpdatePosition;
    // Unit rotations invert by their conjugate.
    m_LastRotation = m_LastFixedUpdateRotation.Conjugate() * m_CurrentFixedUpdateRotation;
}

void FixedUpdateRenderInterpolator::OnLateFrame() {
    SceneObject* mover = m_ActualMover.Get();
    if (!mover) return;
    const Clock& clock = GetEngine().GetClock();
    // The share of a step since the last fixed time: with a step of 0.02, a frame 0.005 after it
    // gives 0.25.
    const float t = Clamp01(static_cast<float>((clock.GetFrameTime() - clock.GetFixedTime()) / clock.GetFixedStep()));
    SceneObject& self = GetSceneObject();
    Vec3 position = mover->GetPosition();
    Quat rotation = mover->GetRotation();
    switch (m_SpriteInterpolation) {
        case SpriteInterpolation::Interpolate:
            position = m_LastFixedUpdatePosition + (m_CurrentFixedUpdatePosition - m_LastFixedUpdatePosition) * t;
            rotation = Slerp(m_LastFixedUpdateRotation, m_CurrentFixedUpdateRotation, t);
            break;
        case SpriteInterpolation::Extrapolate:
            position = m_CurrentFixedUpdatePosition + m_LastDisplacement * t;
            // m_LastRotation is the turn from the last sample to the current one, so multiplying
            // it on once more gives the pose one further step ahead.
            rotation = Slerp(m_CurrentFixedUpdateRotation, m_CurrentFixedUpdateRotation * m_LastRotation, t);
            break;
        case SpriteInterpolation::None:
            break;
    }
    self.SetPose(position, rotation);
}

VELMAR_REGISTER_COMPONENT(FixedUpdateRenderInterpolator);

}  // namespace velmar
