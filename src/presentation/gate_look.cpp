/*
 * Sinks its object once the linked collider is a trigger or disabled. OnFirstStep records the
 * start that OnFrame offsets downward.
 */
#include "presentation/gate_look.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void GateLook::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Gate", m_Gate);
    v.Field("m_SinkDepth", m_SinkDepth);
    v.Field("m_SinkSeconds", m_SinkSeconds);
}

bool GateLook::IsOpen() const {
    const Collider* gate = m_Gate.Get();
    return gate && (gate->IsTrigger() || !gate->IsEnabled());
}

void GateLook::OnFirstStep() { m_Start = GetSceneObject().GetLocalPosition(); }

void GateLook::OnFrame() {
    // If the gate closes midway, the sinking pauses there; nothing raises it again.
    if (!IsOpen() || m_Sunk >= m_SinkDepth) return;
    // Without a positive duration, the whole depth takes one second.
    const float rate = m_SinkSeconds > 0.0f ? m_SinkDepth / m_SinkSeconds : m_SinkDepth;
    m_Sunk =
        std::min(m_SinkDepth, m_Sunk + rate * static_cast<float>(GetEngine().GetClock().GetFrameDelta()));
    // Measured from m_Start, so rounding does not pile up.
    GetSceneObject().SetLocalPosition(m_Start - Vec3{0.0f, m_Sunk, 0.0f});
}

VELMAR_REGISTER_COMPONENT(GateLook);

}  // namespace velmar
